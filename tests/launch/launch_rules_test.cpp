// Which rules of a version record hold on the machine, and what a rule list lets in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/launch_rules.hpp"
#include "support/record_from_json.hpp"

namespace hadrel::testing {
namespace {

using host::kLinux;
using host::kWindows;

// One row of the table: a single rule as JSON text and the answer rule_matches_os is expected to
// give for it on Windows and on Linux.
struct RuleCase {
    const char* rule;
    bool on_windows;
    bool on_linux;
};

// The table expects the action to be ignored, an empty "os" or "features" object to match nothing,
// and an os version with no name to fail. Names match case-sensitively, so "Windows" fails. Arch
// "x64" and "x86_64" match both platforms while "x86" and "arm64" match neither. In a features
// object each listed flag must equal the launch's own value: has_custom_resolution true, the demo
// and quick-play flags false. An unknown flag asked as true fails.
const RuleCase kRuleCases[] = {
    {R"({"action":"allow"})", true, true},
    {R"({"action":"disallow"})", true, true},  // the action is not looked at
    {R"({"action":"allow","os":{}})", false, false},
    {R"({"action":"allow","os":{"version":"^10\\."}})", false, false},
    {R"({"action":"allow","os":{"name":"windows"}})", true, false},
    {R"({"action":"allow","os":{"name":"windows","version":"^10\\."}})", true, false},
    {R"({"action":"allow","os":{"name":"Windows"}})", false, false},
    {R"({"action":"allow","os":{"name":"osx"}})", false, false},
    {R"({"action":"allow","os":{"name":"linux"}})", false, true},
    {R"({"action":"allow","os":{"arch":"x86"}})", false, false},
    {R"({"action":"allow","os":{"arch":"x64"}})", true, true},
    {R"({"action":"allow","os":{"arch":"x86_64"}})", true, true},
    {R"({"action":"allow","os":{"arch":"arm64"}})", false, false},
    {R"({"action":"allow","os":{"name":"windows","arch":"x86"}})", false, false},
    {R"({"action":"allow","os":{"name":"windows","arch":"x64"}})", true, false},
    // Features as the records ask for them: only the custom resolution is on.
    {R"({"action":"allow","features":{}})", false, false},
    {R"({"action":"allow","features":{"has_custom_resolution":true}})", true, true},
    {R"({"action":"allow","features":{"has_custom_resolution":false}})", false, false},
    {R"({"action":"allow","features":{"is_demo_user":true}})", false, false},
    {R"({"action":"allow","features":{"has_quick_plays_support":true}})", false, false},
    {R"({"action":"allow","features":{"is_quick_play_singleplayer":true}})", false, false},
    {R"({"action":"allow","features":{"is_quick_play_multiplayer":true}})", false, false},
    {R"({"action":"allow","features":{"is_quick_play_realms":true}})", false, false},
    {R"({"action":"allow","features":{"a_feature_of_tomorrow":true}})", false, false},
    {R"({"action":"allow","features":{"is_demo_user":false}})", true, true},
    {R"({"action":"allow","features":{"has_custom_resolution":true,"is_demo_user":true}})", false, false},
    {R"({"action":"allow","features":{"is_demo_user":false},"os":{"name":"windows"}})", true, false},
};

// Each row is parsed once and tried against both platforms; streaming c.rule into the expectation
// names the failing row in the test output.
TEST(RuleMatchesOs, Table) {
    for (const RuleCase& c : kRuleCases) {
        const Rule rule = record_from_json<Rule>(c.rule);
        // kWindows and kLinux are fixed platform values, so the answers do not depend on the
        // machine running the test.
        EXPECT_EQ(rule_matches_os(rule, kWindows), c.on_windows) << c.rule;
        EXPECT_EQ(rule_matches_os(rule, kLinux), c.on_linux) << c.rule;
    }
}

// One rule list as JSON text and whether rules_allow should let it in on Windows.
struct ListCase {
    const char* rules;
    bool allowed;  // on Windows
};

// The rows show that an empty list lets nothing in and that a list with no matching "allow" is
// refused. A matching "disallow" refuses whatever its position, so order does not matter. "ALLOW"
// in capitals is no allow, and "deny" is no disallow: it is ignored. A disallow on the demo flag
// does not apply, since that flag is off, while one on the custom resolution does.
const ListCase kListCases[] = {
    {R"([])", false},
    {R"([{"action":"allow"}])", true},
    {R"([{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}])", false},
    {R"([{"action":"disallow","os":{"name":"windows"}},{"action":"allow"}])", false},
    {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true},
    {R"([{"action":"disallow","os":{"name":"osx"}}])", false},
    {R"([{"action":"allow","os":{"name":"osx"}}])", false},
    {R"([{"action":"ALLOW"}])", false},
    {R"([{"action":"allow"},{"action":"deny"}])", true},
    {R"([{"action":"allow"},{"action":"disallow","features":{"is_demo_user":true}}])", true},
    {R"([{"action":"allow"},{"action":"disallow","features":{"has_custom_resolution":true}}])", false},
    {R"([{"action":"allow","os":{"arch":"x86"}}])", false},
};

// Each list is parsed as a vector of rules and checked on Windows only, with the row's text
// printed on failure.
TEST(RulesAllow, Table) {
    for (const ListCase& c : kListCases) {
        const auto rules = record_from_json<std::vector<Rule>>(c.rules);
        EXPECT_EQ(rules_allow(rules, kWindows), c.allowed) << c.rules;
    }
}

}  // namespace
}  // namespace hadrel::testing
