#pragma once
// Whether the conditional entries of a version record (arguments, libraries) apply on the
// platform the game is started on.

#include <span>
#include <string_view>

#include "host/platform.hpp"
#include "versions/record_parts.hpp"

namespace hadrel {

// Whether a launch feature a rule may ask about is on. Only "has_custom_resolution" is: the
// settings always hold a window size. The demo user, quick play and every unknown feature are off.
bool launch_feature_on(std::string_view feature);

// Whether the rule's conditions hold on `platform`; its action is not looked at. Every feature a
// rule's `features` names must have the value launch_feature_on gives it (an empty `features`
// never holds); an `os` naming neither a name nor an arch never holds, and `os.version` is
// ignored. Comparisons are exact and case-sensitive.
bool rule_matches_os(const Rule& rule, const host::TargetPlatform& platform);

// Whether a rule list lets its item in: at least one matching "allow" and no matching
// "disallow" anywhere (the last rule does not win). An empty list lets nothing in.
bool rules_allow(std::span<const Rule> rules, const host::TargetPlatform& platform);

}  // namespace hadrel
