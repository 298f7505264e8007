// The Modrinth replies as read, and search hits as the page gets them.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "mods/modrinth_records.hpp"

namespace hadrel {
namespace {

// A hit as the service writes it, with `extra` members put in front.
std::string hit_json(std::string_view extra = "", std::string_view icon = R"("icon_url":"https://cdn/i.png",)") {
    return fmt::format(R"({{{}"project_id":"AANN","slug":"sodium","title":"Sodium","description":"Fast",{})"
                       R"("downloads":12,"follows":3,"categories":["optimization"],"versions":["1.21.1","1.21"]}})",
                       extra, icon);
}

std::string search_json(std::string_view hit) {
    return fmt::format(R"({{"hits":[{}],"total_hits":40}})", hit);
}

std::string version_json(std::string_view files, std::string_view extra = "") {
    return fmt::format(R"({{{}"id":"v1","project_id":"AANN","name":"Sodium 0.6","version_number":"0.6.0",)"
                       R"("game_versions":["1.21.1"],"loaders":["fabric"],"files":{},"date_published":"not a date"}})",
                       extra, files);
}

// The text with the first `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

constexpr std::string_view kFile =
    R"({"url":"https://cdn/s.jar","filename":"s.jar","size":5,"primary":true,"hashes":{"sha512":"x","sha1":"ab"}})";

TEST(ModrinthRecords, SearchReplyReadsEitherKeyNameAndIsWrittenCamelCase) {
    auto read = read_search_response(search_json(hit_json()) + " \r\n\t");
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->total_hits, 40u);
    ASSERT_EQ(read->hits.size(), 1u);
    const ModHit expected{"AANN", "sodium",         "Sodium",          "Fast", "https://cdn/i.png", 12,
                          3,      {"optimization"}, {"1.21.1", "1.21"}};
    EXPECT_EQ(read->hits[0], expected);
    EXPECT_EQ(
        serialize_mod_hit(expected),
        R"({"projectId":"AANN","slug":"sodium","title":"Sodium","description":"Fast","iconUrl":"https://cdn/i.png",)"
        R"("downloads":12,"follows":3,"categories":["optimization"],"versions":["1.21.1","1.21"]})");

    auto camel = read_search_response(search_json(
        R"({"projectId":"p","slug":"s","title":"t","description":"d","iconUrl":"i","downloads":0,"follows":0,"categories":[],"versions":[]})"));
    ASSERT_TRUE(camel);
    EXPECT_EQ(camel->hits[0].projectId, "p");
    EXPECT_EQ(camel->hits[0].iconUrl, "i");
}

TEST(ModrinthRecords, MissingOrNullIconIsAbsentAndWrittenAsNull) {
    for (std::string_view icon : {std::string_view(""), std::string_view(R"("icon_url":null,)")}) {
        auto read = read_search_response(search_json(hit_json("", icon)));
        ASSERT_TRUE(read) << icon;
        EXPECT_EQ(read->hits[0].iconUrl, std::nullopt);
        EXPECT_NE(serialize_mod_hit(read->hits[0]).find(R"("iconUrl":null,)"), std::string::npos);
    }
}

TEST(ModrinthRecords, AnyFaultRejectsTheWholeSearchReply) {
    const std::string good = hit_json();
    const std::vector<std::string> bad = {
        "",
        "<html>busy</html>",
        search_json(hit_json(R"("projectId":"AANN",)")),                 // the field under both names
        search_json(hit_json("", R"("icon_url":null,"iconUrl":"i",)")),  // given twice, the first null
        search_json(hit_json("", R"("icon_url":"a","icon_url":"b",)")),
        search_json(replaced(good, R"("slug")", R"("Slug")")),  // keys are compared case-sensitively
        R"({"hits":[],"totalHits":0})",
        fmt::format(R"({{"hits":[{},{{}}],"total_hits":2}})", good),  // one bad hit among good ones
        search_json(good) + " x",
        R"({"hits":[],"total_hits":-1})",
        R"({"hits":null,"total_hits":0})",
    };
    for (const auto& text : bad) EXPECT_FALSE(read_search_response(text)) << text;
    for (std::string_view downloads : {"12.5", "-1", "\"12\"", "null", "18446744073709551616"}) {
        const std::string hit = replaced(good, R"("downloads":12)", fmt::format(R"("downloads":{})", downloads));
        EXPECT_FALSE(read_search_response(search_json(hit))) << downloads;
    }
}

TEST(ModrinthRecords, EmptyHitsKeepTheServicesTotal) {
    auto read = read_search_response(R"({"total_hits":7,"hits":[],"offset":0})");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->hits.empty());
    EXPECT_EQ(read->total_hits, 7u);
    EXPECT_EQ(serialize_search_result(SearchResult{{}, 7}), R"({"hits":[],"total":7})");
}

TEST(ModrinthRecords, HitTextsAreEscapedWhenWritten) {
    ModHit hit{"p", "s", "say \"hi\"\n\x01", "a\\b", std::nullopt, 0, 0, {}, {}};
    EXPECT_EQ(serialize_mod_hit(hit),
              R"({"projectId":"p","slug":"s","title":"say \"hi\"\n\u0001","description":"a\\b","iconUrl":null,)"
              R"("downloads":0,"follows":0,"categories":[],"versions":[]})");
}

TEST(ModrinthRecords, VersionListReadsFilesAndHashes) {
    auto read =
        read_mod_versions(fmt::format("[{},{}]\n", version_json(fmt::format("[{}]", kFile)), version_json("[]")));
    ASSERT_TRUE(read) << read.error().display();
    ASSERT_EQ(read->size(), 2u);
    const ModVersion& v = (*read)[0];
    EXPECT_EQ(v.projectId, "AANN");
    EXPECT_EQ(v.versionNumber, "0.6.0");
    EXPECT_EQ(v.gameVersions, std::vector<std::string>{"1.21.1"});
    EXPECT_EQ(v.datePublished, "not a date");
    EXPECT_EQ(v.files, (std::vector<ModFile>{{"https://cdn/s.jar", "s.jar", 5, true, Hashes{"ab"}}}));
    EXPECT_TRUE((*read)[1].files.empty());
    EXPECT_EQ(read_mod_versions("[]")->size(), 0u);
}

TEST(ModrinthRecords, AnyFaultRejectsTheWholeVersionList) {
    const std::string no_primary = replaced(std::string(kFile), R"("primary":true,)", "");
    const std::string no_sha1 = replaced(std::string(kFile), R"(,"sha1":"ab")", "");
    const std::vector<std::string> bad = {
        version_json(fmt::format("[{}]", kFile)),  // an object, not a list
        fmt::format("[{}]", version_json(fmt::format("[{}]", no_primary))),
        fmt::format("[{}]", version_json(fmt::format("[{}]", no_sha1))),
        fmt::format("[{}]", version_json("[]", R"("versionNumber":"x",)")),
        fmt::format("[{},1]", version_json("[]")),
        "[] ]",
    };
    for (const auto& text : bad) EXPECT_FALSE(read_mod_versions(text)) << text;
}

}  // namespace
}  // namespace hadrel
