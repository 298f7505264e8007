// The choice of a mod version and file, and the digest of a byte buffer.

#include <gtest/gtest.h>

#include "mods/modrinth_install.hpp"
#include "host/sha1.hpp"

namespace hadrel {
namespace {

ModFile file(std::string name, bool primary) {
    return ModFile{"http://h/" + name, name, 1, primary, Hashes{""}};
}

ModVersion version(std::string id, std::vector<std::string> loaders, std::vector<std::string> games,
                   std::vector<ModFile> files) {
    return ModVersion{id, "p", id, id, std::move(games), std::move(loaders), std::move(files), ""};
}

TEST(ChooseModVersion, FirstFitWithAPrimaryFileElseFirstFit) {
    const std::vector<ModVersion> versions = {
        version("other-game", {"fabric"}, {"1.20.1"}, {file("o.jar", true)}),
        version("capital", {"Fabric"}, {"1.21.1"}, {file("c.jar", true)}),
        version("A", {"forge", "fabric"}, {"1.21", "1.21.1"}, {file("a.jar", false)}),
        version("B", {"fabric"}, {"1.21.1"}, {file("b1.jar", false), file("b2.jar", true)}),
        version("C", {"fabric"}, {"1.21.1"}, {file("c.jar", true)}),
    };
    const ModVersion* chosen = choose_mod_version(versions, "1.21.1", "fabric");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->id, "B");
    EXPECT_EQ(choose_mod_file(*chosen)->filename, "b2.jar");

    const std::vector<ModVersion> without_primary(versions.begin(), versions.begin() + 3);
    chosen = choose_mod_version(without_primary, "1.21.1", "fabric");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->id, "A");
    EXPECT_EQ(choose_mod_file(*chosen)->filename, "a.jar");

    EXPECT_EQ(choose_mod_version(versions, "1.21.1 ", "fabric"), nullptr);
    EXPECT_EQ(choose_mod_version({}, "1.21.1", "fabric"), nullptr);
    EXPECT_EQ(choose_mod_file(version("empty", {"fabric"}, {"1.21.1"}, {})), nullptr);
}

TEST(VersionQueryPairs, JsonListsOfTheOneText) {
    EXPECT_EQ(version_query_pairs("1.21.1", "fab\"ric"),
              (net::QueryPairs{{"loaders", R"(["fab\"ric"])"}, {"game_versions", R"(["1.21.1"])"}}));
}

TEST(BytesSha1Hex, LowerCaseHex) {
    EXPECT_EQ(bytes_sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(bytes_sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
}  // namespace hadrel
