/*
 * Decides whether a version record's conditional entries apply. rule_matches_os tests one rule's
 * feature and os conditions. rules_allow combines a list of rules, and a matching disallow wins
 * over every allow, before or after it.
 */
#include "launch/launch_rules.hpp"

namespace hadrel {
namespace {

// Records name the 64-bit x86 architecture in two ways.
bool arch_matches(std::string_view arch, const host::TargetPlatform& platform) {
    if (arch == platform.arch) return true;
    return platform.arch == "x86_64" && arch == "x64";
}

bool features_match(const std::map<std::string, bool>& features) {
    // An empty features map counts as a condition that never holds, so a rule with "features": {}
    // never matches.
    if (features.empty()) return false;
    for (const auto& [feature, wanted] : features)
        if (launch_feature_on(feature) != wanted) return false;
    return true;
}

}  // namespace

bool launch_feature_on(std::string_view feature) {
    return feature == "has_custom_resolution";
}

bool rule_matches_os(const Rule& rule, const host::TargetPlatform& platform) {
    if (rule.features && !features_match(*rule.features)) return false;
    if (!rule.os) return true;
    const OsRule& os = *rule.os;
    // An os object with neither a name nor an arch never matches, so the rule is skipped instead
    // of applying everywhere.
    if (!os.name && !os.arch) return false;
    if (os.name && *os.name != platform.os_name) return false;
    if (os.arch && !arch_matches(*os.arch, platform)) return false;
    return true;
}

bool rules_allow(std::span<const Rule> rules, const host::TargetPlatform& platform) {
    bool allowed = false;
    for (const Rule& rule : rules) {
        if (!rule_matches_os(rule, platform)) continue;
        // Example: [allow, disallow os=windows] on Windows. The first rule sets allowed; the
        // second returns false at once.
        if (rule.action == "disallow") return false;
        if (rule.action == "allow") allowed = true;
    }
    return allowed;
}

}  // namespace hadrel
