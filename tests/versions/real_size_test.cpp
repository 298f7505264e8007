// Records of the sizes the game's current releases have: about 100 libraries in a version record
// and about 4000 objects in an asset index.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "versions/loader_profile.hpp"
#include "versions/manifest.hpp"

namespace hadrel::testing {
namespace {

// Builds a version record of 100 libraries and an asset index of 4000 objects as text, reads both,
// and checks that every entry came through. The version record is then written and read again, and
// must compare equal. The generated libraries vary by index, so the optional parts turn up at
// known positions. The object sizes are chosen so that their sum has a closed form.
constexpr int kLibraries = 100;
constexpr int kObjects = 4000;

// n + 1 keeps index 0 from giving a zero product. The product wraps at 64 bits, so at most 16 hex
// digits are significant, and {:040x} zero-pads to the 40 characters of a SHA-1 text.
std::string sha1_like(int n) { return fmt::format("{:040x}", 0x9e3779b97f4a7c15ull * static_cast<unsigned>(n + 1)); }

// Every fifth library is a natives library for one system, every seventh has old-style natives.
std::string library_json(int i) {
    const std::string path = fmt::format("org/example/lib{0}/1.{0}.0/lib{0}-1.{0}.0.jar", i);
    // Doubled braces in these fmt strings are literal braces; the artifact object closes here, but
    // the downloads object stays open so that classifiers can be added before it closes.
    std::string lib = fmt::format(
        R"({{
      "downloads": {{
        "artifact": {{"path": "{0}", "sha1": "{1}", "size": {2},
                     "url": "https://libraries.minecraft.net/{0}"}})",
        path, sha1_like(i), 1000 + i);
    // For i from 0 to 99, 20 libraries get rules (multiples of 5) and 15 get natives, classifiers
    // and an extract key (multiples of 7); 0, 35 and 70 get all three.
    if (i % 7 == 0)
        lib += fmt::format(
            R"(,
        "classifiers": {{"natives-windows": {{"path": "n{0}.jar", "sha1": "{1}", "size": {0}, "url": "https://l/n{0}.jar"}}}})",
            i, sha1_like(i + 1000));
    lib += "\n      },\n";
    lib += fmt::format(R"(      "name": "org.example:lib{0}:1.{0}.0")", i);
    if (i % 5 == 0) lib += R"(,
      "rules": [{"action": "allow", "os": {"name": "windows", "arch": "x86"}}])";
    if (i % 7 == 0) lib += R"(,
      "natives": {"windows": "natives-windows"},
      "extract": {"exclude": ["META-INF/"]})";
    return lib + "\n    }";
}

std::string big_version_json() {
    std::string libs;
    // A comma separator goes only before entries after the first.
    for (int i = 0; i < kLibraries; ++i) libs += (i ? ",\n    " : "    ") + library_json(i);
    return fmt::format(R"({{
  "arguments": {{"game": ["--username", "${{auth_player_name}}"], "jvm": ["-cp", "${{classpath}}"]}},
  "assetIndex": {{"id": "17", "sha1": "{0}", "size": 447033, "totalSize": 799252591, "url": "https://a/17.json"}},
  "downloads": {{"client": {{"sha1": "{0}", "size": 26836906, "url": "https://c/client.jar"}}}},
  "id": "1.21.1",
  "javaVersion": {{"component": "java-runtime-delta", "majorVersion": 21}},
  "libraries": [
{1}
  ],
  "mainClass": "net.minecraft.client.main.Main",
  "type": "release"
}})",
                       sha1_like(0), libs);
}

std::string big_asset_index_json() {
    std::string out = "{\"objects\": {";
    for (int i = 0; i < kObjects; ++i) {
        if (i) out += ", ";
        out += fmt::format(R"("minecraft/sounds/block/s{0}.ogg": {{"hash": "{1}", "size": {0}}})", i, sha1_like(i));
    }
    // This literal is not an fmt format, so "}}" is two real braces, closing the objects map and
    // then the outer object.
    return out + "}}";
}

TEST(RealSize, VersionRecordWithAHundredLibraries) {
    const std::string doc = big_version_json();
    auto d = read_version_details(doc);
    ASSERT_TRUE(d) << d.error().display();
    ASSERT_EQ(d->libraries.size(), static_cast<std::size_t>(kLibraries));
    for (int i = 0; i < kLibraries; ++i) {
        const Library& lib = d->libraries[i];
        EXPECT_EQ(lib.name, fmt::format("org.example:lib{0}:1.{0}.0", i));
        ASSERT_TRUE(lib.downloads && lib.downloads->artifact);
        EXPECT_EQ(lib.downloads->artifact->sha1, sha1_like(i));
        EXPECT_EQ(lib.downloads->artifact->size, static_cast<std::uint64_t>(1000 + i));
        EXPECT_EQ(lib.rules.has_value(), i % 5 == 0);
        EXPECT_EQ(lib.natives.has_value(), i % 7 == 0);
        EXPECT_EQ(lib.downloads->classifiers.has_value(), i % 7 == 0);
    }
    // Index 35 is a multiple of both 5 and 7, so it carries the x86 rule as well as natives.
    EXPECT_EQ(d->libraries[35].rules->at(0).os->arch, "x86");
    EXPECT_EQ(d->libraries[14].downloads->classifiers->at("natives-windows").path, "n14.jar");
    auto again = read_version_details(write_version_details(*d));
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ(*again, *d);
}

TEST(RealSize, AssetIndexWithFourThousandObjects) {
    auto index = read_asset_index(big_asset_index_json());
    ASSERT_TRUE(index) << index.error().display();
    ASSERT_EQ(index->objects.size(), static_cast<std::size_t>(kObjects));
    std::uint64_t total = 0;
    for (const auto& [name, object] : index->objects) total += object.size;
    // Object i has size i, so the total is 0 + 1 + … + 3999 = 4000 × 3999 / 2 = 7 998 000.
    EXPECT_EQ(total, static_cast<std::uint64_t>(kObjects) * (kObjects - 1) / 2);
    EXPECT_EQ(index->objects.at("minecraft/sounds/block/s3999.ogg"), (AssetObject{sha1_like(3999), 3999}));
}

}  // namespace
}  // namespace hadrel::testing
