#pragma once
// Whether the conditional entries of a version record (arguments, libraries) apply on the
// platform the game is started on.

#include <span>

#include "host/platform.hpp"
#include "versions/record_parts.hpp"

namespace hadrel {

// Whether the rule's conditions hold on `platform`; its action is not looked at. A rule with
// `features` never holds (no feature is ever on), one with an `os` naming neither a name nor an
// arch never holds, and `os.version` is ignored. Comparisons are exact and case-sensitive.
bool rule_matches_os(const Rule& rule, const host::TargetPlatform& platform);

// Whether a rule list lets its item in: at least one matching "allow" and no matching
// "disallow" anywhere (the last rule does not win). An empty list lets nothing in.
bool rules_allow(std::span<const Rule> rules, const host::TargetPlatform& platform);

}  // namespace hadrel
