// Which manifest entries the version list offers, in which order, and the lookup of one entry.

#include <gtest/gtest.h>

#include "versions/manifest_fetch.hpp"
#include "versions/version_list.hpp"

namespace hadrel::testing {
namespace {

// Builds a summary with the given id, type and release time; the two middle fields stay empty,
// since none of these tests reads them.
VersionSummary entry(std::string id, std::string type = "release", std::string release_time = "") {
    return VersionSummary{std::move(id), std::move(type), "", "", std::move(release_time)};
}

TEST(SplitVersionNumbers, SkipsPiecesThatAreNotNumbers) {
    using V = std::vector<std::uint32_t>;
    // Each id is split on dots, and only pieces that parse as a whole number are kept: a single
    // leading plus and leading zeros pass, while pieces that are empty or hold a sign, a space or
    // a suffix are dropped. So is a value above 4294967295.
    const std::vector<std::pair<std::string, V>> cases = {
        {"1.21.4", {1, 21, 4}},
        {"1.x.21", {1, 21}},
        {"1.21-pre1", {1}},
        {"+1.+21", {1, 21}},
        {"1.021", {1, 21}},
        {"26", {26}},
        {"", {}},
        {"..1..2.", {1, 2}},
        {"+.-1.1", {1}},
        {"++1.2", {2}},
        {"4294967295.4294967296", {4294967295u}},
        {"1. 21", {1}},
        {"snapshot", {}},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(split_version_numbers(id), expected) << id;
}

TEST(IsSupportedRelease, RunsFrom1_21To26_4) {
    // The release type must match exactly, in case and with no spaces. Only the first two numbers
    // count, compared in order, so "2.0" falls inside the range and "26.4.9" is treated as 26.4.
    // An id that yields a single number, such as "26" or "1.21-pre1", is rejected.
    const std::vector<std::pair<VersionSummary, bool>> cases = {
        {entry("1.21"), true},           {entry("1.21.4"), true},        {entry("1.20.6"), false},
        {entry("26.4"), true},           {entry("26.4.9"), true},        {entry("26.5"), false},
        {entry("27.0"), false},          {entry("2.0"), true},           {entry("25.99"), true},
        {entry("0.30"), false},          {entry("26"), false},           {entry("release"), false},
        {entry("1.x.21"), true},         {entry("1.21-pre1"), false},    {entry("+1.+21"), true},
        {entry("1.21", "Release"), false}, {entry("1.21", "snapshot"), false}, {entry("1.21", "release "), false},
    };
    for (const auto& [e, expected] : cases) EXPECT_EQ(is_supported_release(e), expected) << e.id << " " << e.type;
}

TEST(SortVersionSummaries, NewestFirstByTextKeepingTies) {
    // The release times are compared as plain text, not parsed. Entries a and c share the same
    // text, so they must keep their input order.
    std::vector<VersionSummary> list = {
        entry("a", "release", "2024-06-13T08:24:03+00:00"), entry("b", "release", "2024-10-22T09:52:34+00:00"),
        entry("c", "release", "2024-06-13T08:24:03+00:00"), entry("d", "release", "2024-06-13"),
        entry("e", "release", "2024-06-13T08:24:03+00:00Z"),
    };
    sort_version_summaries(list);
    std::string order;
    for (const auto& v : list) order += v.id;
    EXPECT_EQ(order, "beacd");  // a longer text with the same start is the greater one
}

TEST(FindVersionSummary, ExactBytesFirstMatch) {
    VersionManifest m;
    // A snapshot entry and a second "1.21.1" with another type check that lookup ignores the type
    // and stops at the first match.
    m.versions = {entry("24w14a", "snapshot"), entry("1.21.1"), entry("1.21.1", "old_beta"), entry("b1.7.3", "old_beta")};
    ASSERT_NE(find_version_summary(m, "1.21.1"), nullptr);
    EXPECT_EQ(find_version_summary(m, "1.21.1"), &m.versions[1]);
    EXPECT_EQ(find_version_summary(m, "24w14a"), &m.versions[0]);  // not only what the list offers
    // Lookup is case-sensitive and never matches a prefix.
    EXPECT_EQ(find_version_summary(m, "B1.7.3"), nullptr);
    EXPECT_EQ(find_version_summary(m, "1.21"), nullptr);
    const LauncherError e = version_not_found_error("1.99");
    EXPECT_EQ(e.code, ErrorCode::version_not_found);
    EXPECT_EQ(e.message, "Версия 1.99 отсутствует в манифесте Mojang");
}

}  // namespace
}  // namespace hadrel::testing
