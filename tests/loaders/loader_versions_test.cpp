// Choosing the loader version: Fabric's loader list, Maven metadata, NeoForge's version prefix.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"
#include "loaders/loader_versions.hpp"
#include "support/version_fixtures.hpp"

namespace hadrel::testing {
namespace {

std::string metadata(std::initializer_list<std::string_view> versions) {
    std::string out = "<metadata><versioning><latest>9.9.9</latest><release>9.9.9</release><versions>";
    for (auto v : versions) out += "<version>" + std::string(v) + "</version>";
    return out + "</versions></versioning></metadata>";
}

TEST(FindMavenVersion, HighestQualifyingEntryWhateverTheOrder) {
    struct Case {
        std::string text;
        std::string prefix;
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        // "1.21.1-" ends in "-", so 1.21.10 is no match.
        {metadata({"1.21.10-53.0.1", "1.21.1-52.0.16", "1.21.1-52.0.15"}), "1.21.1-", "1.21.1-52.0.16"},
        // The highest, not the first; pre-releases skipped, however high.
        {metadata({"21.1.0-beta", "21.10.1", "21.1.5", "21.1.9"}), "21.1.", "21.1.9"},
        {metadata({"21.1.9", "21.1.5", "21.1.300-beta"}), "21.1.", "21.1.9"},
        // Numbers, not texts: 10 after 9, 248 after 25.
        {metadata({"21.1.9", "21.1.10", "21.1.248", "21.1.25"}), "21.1.", "21.1.248"},
        {metadata({"1.12.2-14.23.5.2860", "1.12.2-14.23.5.2859", "1.12.2-14.23.4.2760"}), "1.12.2-",
         "1.12.2-14.23.5.2860"},
        // A longer number with the same start is the later build; leading zeros count for nothing.
        {metadata({"26.1.0.7", "26.1.0.7.1", "26.1.0.07"}), "26.1.0.", "26.1.0.7.1"},
        // Equal numbers: the first in the document.
        {metadata({"21.1.5", "21.1.05", "21.1.5-SNAPSHOT"}), "21.1.", "21.1.5"},
        {metadata({"21.1.1-alpha", "21.1.2-snapshot", "21.1.3-SNAPSHOT"}), "21.1.", "21.1.3-SNAPSHOT"},
        {metadata({"21.1.1-Beta"}), "21.1.", "21.1.1-Beta"},
        {metadata({"21.1.1-beta", "21.1.2-alpha"}), "21.1.", std::nullopt},
        // Whatever follows the prefix.
        {metadata({"20.4.1", "21.x"}), "21.", "21.x"},
        {metadata({"21.x", "21.1"}), "21.", "21.1"},
        {metadata({"1.21"}), "1.21-", std::nullopt},
        // The last entry without its closing tag runs to the end of the text.
        {"<version>21.1.1</version><version>21.1.2 and the rest", "21.1.2", "21.1.2 and the rest"},
        {"<versions>21.1.1</versions><latest>21.1.1</latest>", "21.1.", std::nullopt},
        {"", "", std::nullopt},
        {"<version></version>", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(find_maven_version(c.text, c.prefix), c.chosen) << c.text;
}

TEST(CompareBuildNumbers, ByRunsOfDigits) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"52.1.16", "52.0.0", 1},     {"52.1.9", "52.1.16", -1},      {"21.1.248", "21.1.248", 0},
        {"26.1.0.7", "26.1.0", 1},    {"", "1", -1},                  {"", "", 0},
        {"007", "7", 0},              {"99999999999999999999999", "99999999999999999999998", 1},
        {"10.13.4.1614-1.7.10", "10.13.4.1614", 1},                   {"x", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_build_numbers(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compare_build_numbers(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(NeoForgeVersionPrefix, DropsTheLeadingPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.21.1", "21.1."}, {"1.21", "21.0."},    {"1.20.4", "20.4."}, {"1.21.1.5", "21.1."},
        {"24w14a", "24w14a."}, {"", "."},          {"1.", ".0."},       {"1.21.", "21.."},
        // Releases numbered by year keep their whole number, the minor given as ".0".
        {"26.1", "26.1.0."}, {"26.2", "26.2.0."},  {"26.1.1", "26.1.1."}, {"27.3.2", "27.3.2."},
    };
    for (const auto& [game, prefix] : cases) EXPECT_EQ(neoforge_version_prefix(game), prefix) << game;
}

// The repositories' own documents, oldest first: each game version gets its newest build.
TEST(LoaderBuilds, NewestOfEachGameVersionFromTheRealLists) {
    const std::pair<const char*, std::optional<std::string>> neoforge[] = {
        {"1.21.1", "21.1.248"}, {"1.20.4", "20.4.237"}, {"1.21", "21.0.167"},  {"1.21.10", "21.10.64"},
        {"26.1", "26.1.0.19"},  {"26.1.1", "26.1.1.11"}, {"26.2", "26.2.0.2"}, {"26.3", std::nullopt},
        {"1.20.2", std::nullopt},
    };
    for (const auto& [game, chosen] : neoforge)
        EXPECT_EQ(find_maven_version(kNeoForgeMetadata, neoforge_version_prefix(game)), chosen) << game;

    const std::pair<const char*, std::optional<std::string>> forge[] = {
        {"1.21.1", "1.21.1-52.1.16"}, {"1.12.2", "1.12.2-14.23.5.2860"}, {"1.21.4", "1.21.4-54.1.0"},
        {"1.21.10", "1.21.10-60.0.1"}, {"26.1", std::nullopt},
    };
    for (const auto& [game, chosen] : forge)
        EXPECT_EQ(find_maven_version(kForgeMetadata, std::string(game) + "-"), chosen) << game;
}

TEST(ChooseFabricLoaderVersion, FirstStableElseFirst) {
    struct Case {
        const char* list;
        const char* outcome;  // the version, or "CODE: message"
    };
    const Case cases[] = {
        {R"([{"loader":{"version":"0.17.0","stable":false}},{"loader":{"version":"0.16.9","stable":true}},)"
         R"({"loader":{"version":"0.16.8","stable":true}}])",
         "0.16.9"},
        {R"([{"loader":{"version":"0.17.0"}},{"loader":{"version":"0.16.9","stable":"true"}}])", "0.17.0"},
        // Entries that are not objects count as not stable.
        {R"([1,null,{"loader":[true]},{"loader":{"version":"0.16.0","stable":true}}])", "0.16.0"},
        {R"([])", "NO_LOADER: Fabric недоступен для этой версии Minecraft"},
        {R"([{"loader":{"version":1601,"stable":true}}])", "PARSE_ERROR: Нет версии Fabric loader"},
        {R"([{"loader":{"stable":true}}])", "PARSE_ERROR: Нет версии Fabric loader"},
        {R"(["0.16.0"])", "PARSE_ERROR: Нет версии Fabric loader"},
    };
    for (const Case& c : cases) {
        const auto entries = json::read_document<std::vector<json::Value>>(c.list);
        ASSERT_TRUE(entries) << c.list;
        const auto chosen = choose_fabric_loader_version(*entries);
        const std::string outcome =
            chosen ? *chosen : std::string(error_code_name(chosen.error().code)) + ": " + chosen.error().message;
        EXPECT_EQ(outcome, c.outcome) << c.list;
    }
}

}  // namespace
}  // namespace hadrel::testing
