// Loader profiles and asset indexes, read from text.

#include <gtest/gtest.h>

#include <string>

#include "support/record_outcome.hpp"
#include "support/version_fixtures.hpp"
#include "versions/loader_profile.hpp"

namespace hadrel::testing {
namespace {

// A profile library may carry its repository url, sha1 and size directly instead of a downloads
// block; the sha1 is optional, as the second library shows.
TEST(LoaderProfileRead, FabricLike) {
    auto p = read_loader_profile(kFabricProfile);
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_EQ(p->id, "fabric-loader-0.16.0-1.21.1");
    EXPECT_EQ(p->inheritsFrom, "1.21.1");
    EXPECT_EQ(p->mainClass, "net.fabricmc.loader.impl.launch.knot.KnotClient");
    ASSERT_EQ(p->libraries.size(), 2u);
    EXPECT_EQ(p->libraries[0].name, "org.ow2.asm:asm:9.7");
    EXPECT_EQ(p->libraries[0].url, "https://maven.fabricmc.net/");
    EXPECT_EQ(p->libraries[0].sha1, "073d7b3086e14beb604ced229c302feff6449723");
    EXPECT_EQ(p->libraries[0].size, 125428u);
    EXPECT_FALSE(p->libraries[0].downloads);
    EXPECT_EQ(p->libraries[1].name, "net.fabricmc:fabric-loader:0.16.0");
    EXPECT_FALSE(p->libraries[1].sha1);
    ASSERT_TRUE(p->arguments);
    EXPECT_TRUE(p->arguments->game.empty());
    ASSERT_EQ(p->arguments->jvm.size(), 1u);
    // The JVM argument's text is kept exactly as written, its blanks included.
    EXPECT_EQ(*p->arguments->jvm[0].text(), "-DFabricMcEmu= net.minecraft.client.main.Main ");
    EXPECT_FALSE(p->minecraftArguments);
}

TEST(LoaderProfileRead, ForgeLike) {
    auto p = read_loader_profile(kForgeProfile);
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_EQ(p->id, "1.21.1-forge-52.0.16");
    EXPECT_EQ(p->mainClass, "net.minecraftforge.bootstrap.ForgeBootstrap");
    ASSERT_EQ(p->libraries.size(), 2u);
    ASSERT_TRUE(p->libraries[0].downloads && p->libraries[0].downloads->artifact);
    // An artifact whose url is empty reads as an empty string, not as a missing field.
    EXPECT_EQ(p->libraries[0].downloads->artifact->url, "");
    EXPECT_EQ(p->libraries[1].downloads->artifact->path, "net/minecraftforge/bootstrap/2.1.3/bootstrap-2.1.3.jar");
    ASSERT_TRUE(p->arguments);
    ASSERT_EQ(p->arguments->game.size(), 2u);
    EXPECT_EQ(*p->arguments->game[1].text(), "forge_client");
}

// Without an arguments object the profile has no arguments at all, and the old single argument
// string is kept whole.
TEST(LoaderProfileRead, OlderLoaderWithMinecraftArguments) {
    auto p = read_loader_profile(
        R"({"id":"1.12.2-forge","inheritsFrom":"1.12.2","mainClass":"net.minecraft.launchwrapper.Launch","libraries":[],)"
        R"("minecraftArguments":"--tweakClass net.minecraftforge.fml.common.launcher.FMLTweaker"})");
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_FALSE(p->arguments);
    EXPECT_EQ(p->minecraftArguments, "--tweakClass net.minecraftforge.fml.common.launcher.FMLTweaker");
}

// Objects are keyed by their asset name; each AssetObject is built from its hash and then its
// size.
TEST(AssetIndexRead, SmallIndex) {
    auto index = read_asset_index(kSmallAssetIndex);
    ASSERT_TRUE(index) << index.error().display();
    ASSERT_EQ(index->objects.size(), 3u);
    EXPECT_EQ(index->objects.at("icons/icon_16x16.png"),
              (AssetObject{"bdf48ef6b5d0d23bbb02e17d04865216179f510a", 3665}));
    EXPECT_EQ(index->objects.at("minecraft/lang/ru_ru.json").size, 654321u);
}

// A name given twice leaves a single entry, holding the values written last.
TEST(AssetIndexRead, NameGivenTwiceKeepsTheLaterEntry) {
    auto index = read_asset_index(R"({"objects":{"a":{"hash":"11","size":1},"b":{"hash":"22","size":2},"a":{"hash":"33","size":3}}})");
    ASSERT_TRUE(index) << index.error().display();
    ASSERT_EQ(index->objects.size(), 2u);
    EXPECT_EQ(index->objects.at("a"), (AssetObject{"33", 3}));
}

// An asset object reads from an object with its fields in any order or from an array in field
// order, hash then size, and prints back in that order; a missing field is reported at the column
// where its object ends.
TEST(AssetIndexRead, ObjectReader) {
    EXPECT_EQ(nested_outcome(read_asset_object, R"({"size":1,"hash":"ab"})"), R"(ok {"hash":"ab","size":1})");
    EXPECT_EQ(nested_outcome(read_asset_object, R"(["ab",1])"), R"(ok {"hash":"ab","size":1})");
    EXPECT_EQ(nested_outcome(read_asset_object, R"({"hash":"ab"})"), "missing field `size` at line 1 column 13");
}

// One reading of text, either as a loader profile or as an asset index, with the expected printed
// value after "ok" or the expected error message.
struct Case {
    const char* what;
    bool profile;  // else asset index
    std::string input;
    std::string expected;
};

// Unknown keys are ignored and absent optional fields print as null. The first missing required
// field in declared order is reported at the end of its object, so "{}" points at column 2. An
// array reads as the record's fields in order and must have all of them. A leading byte-order mark
// is refused at column 1, one bad entry fails the whole index, and any text is taken as a hash.
const Case kCases[] = {
    {"profile with further keys", true,
     R"({"id":"p","inheritsFrom":"1.21.1","mainClass":"M","libraries":[],"_comment":["x"],"logging":{}})",
     R"(ok {"id":"p","inheritsFrom":"1.21.1","mainClass":"M","libraries":[],"arguments":null,"minecraftArguments":null})"},
    {"profile without inheritsFrom", true, R"({"id":"p","mainClass":"M","libraries":[]})",
     "missing field `inheritsFrom` at line 1 column 41"},
    {"profile empty object", true, "{}", "missing field `id` at line 1 column 2"},
    {"profile missing mainClass and libraries", true, R"({"id":"p","inheritsFrom":"v"})",
     "missing field `mainClass` at line 1 column 29"},
    {"profile missing libraries", true, R"({"id":"p","inheritsFrom":"v","mainClass":"M"})",
     "missing field `libraries` at line 1 column 45"},
    {"profile array of five", true, R"(["p","v","M",[],null])",
     "invalid length 5, expected struct LoaderProfile with 6 elements at line 1 column 21"},
    {"profile argument entry a number", true,
     R"({"id":"p","inheritsFrom":"v","mainClass":"M","libraries":[],"arguments":{"game":[],"jvm":[false]}})",
     "data did not match any variant of untagged enum Argument at line 1 column 96"},
    {"profile starting with a byte-order mark", true,
     "\xEF\xBB\xBF{\"id\":\"p\",\"inheritsFrom\":\"v\",\"mainClass\":\"M\",\"libraries\":[]}",
     "expected value at line 1 column 1"},
    {"empty objects", false, R"({"objects":{}})", R"(ok {"objects":{}})"},
    {"without objects", false, R"({"map_to_resources":true})", "missing field `objects` at line 1 column 25"},
    {"objects as an array", false, R"({"objects":[]})", "invalid type: sequence, expected a map at line 1 column 11"},
    {"entry size -1 fails the whole index", false,
     R"({"objects":{"a":{"hash":"11","size":1},"b":{"hash":"22","size":-1}}})",
     "invalid value: integer `-1`, expected u64 at line 1 column 65"},
    {"entry without hash", false, R"({"objects":{"a":{"size":1}}})", "missing field `hash` at line 1 column 26"},
    {"entry as an array of one", false, R"({"objects":{"a":["11"]}})",
     "invalid length 1, expected struct AssetObject with 2 elements at line 1 column 22"},
    {"index as an empty array", false, "[]", "invalid length 0, expected struct AssetIndex with 1 element at line 1 column 2"},
    {"hash form not checked", false, R"({"objects":{"a":{"hash":"","size":0}}})",
     R"(ok {"objects":{"a":{"hash":"","size":0}}})"},
};

class LoaderRecordsRead : public ::testing::TestWithParam<Case> {};

TEST_P(LoaderRecordsRead, GivesExpectedOutcome) {
    const Case& c = GetParam();
    // Both readers go through document_outcome, so every case prints the same way whichever reader
    // it picks.
    const std::string got =
        c.profile ? document_outcome(read_loader_profile, c.input) : document_outcome(read_asset_index, c.input);
    EXPECT_EQ(got, c.expected) << c.what << "\n" << c.input;
}

// Test names may hold only letters, digits and underscores, so cases are named by index; a failure
// prints the case description and its input.
INSTANTIATE_TEST_SUITE_P(EdgeCases, LoaderRecordsRead, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace hadrel::testing
