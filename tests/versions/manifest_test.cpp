// The version manifest and the version details: reading, the saved pretty copy, the compact
// summary and the failure texts.

#include <gtest/gtest.h>

#include <string>

#include "support/record_outcome.hpp"
#include "support/version_fixtures.hpp"
#include "versions/manifest.hpp"

namespace hadrel::testing {
namespace {

// Checks the readers and writers of the version manifest and of a single version record against
// fixtures and inline text. Reading goes through read_version_manifest or read_version_details,
// whose result converts to true on success and otherwise carries an error with display() text.
// Writing goes through write_version_details, through the serialize_* helpers into a shared
// json::Writer, or through json::write_compact. Round trips require a written record to read back
// equal. The failure table fixes each error message together with its line and column. details_ok
// and minimal_with build the inputs that most cases share.
VersionDetails details_ok(std::string_view bytes) {
    auto d = read_version_details(bytes);
    // The ternary keeps error() from being called on a successful result.
    EXPECT_TRUE(d) << (d ? "" : d.error().display());
    // On a failed read the expectation above has already failed the test, and returning a default
    // record lets the caller's remaining checks run instead of dereferencing an error.
    return d ? *d : VersionDetails{};
}

// The smallest version record that reads, on one line.
const std::string kMinimal =
    R"({"id":"1.0","mainClass":"M","libraries":[],"downloads":{"client":{"url":"u","sha1":"s","size":1}},)"
    R"("assetIndex":{"id":"1","sha1":"a","size":2,"url":"v"}})";

// kMinimal with its first `from` replaced by `to`.
std::string minimal_with(std::string_view from, std::string_view to) {
    std::string s = kMinimal;
    // Only the first hit is replaced. In kMinimal `"size":1` first hits the client download, while
    // `"size":2` and `"url":"v"` occur only in the asset index, which lets a failure case aim at
    // one object.
    const auto at = s.find(from);
    // On a miss the returned text is not JSON, so the case using it fails to parse and prints this
    // message as its input, rather than quietly testing kMinimal unchanged.
    if (at == std::string::npos) return "fixture text not found: " + std::string(from);
    return s.replace(at, from.size(), to);
}

// Besides order, the summary written back here shows that the five modelled keys are all that
// survive from each manifest entry.
TEST(VersionManifest, ReadsTwoEntriesInOrderAndDropsFurtherKeys) {
    auto m = read_version_manifest(kTwoEntryManifest);
    ASSERT_TRUE(m) << m.error().display();
    // Latest is compared as release then snapshot, the order the nested reader test below also
    // shows.
    EXPECT_EQ(m->latest, (Latest{"1.21.1", "24w33a"}));
    ASSERT_EQ(m->versions.size(), 2u);
    EXPECT_EQ(m->versions[0].id, "24w33a");
    EXPECT_EQ(m->versions[0].type, "snapshot");
    EXPECT_EQ(m->versions[1].id, "1.21.1");
    EXPECT_EQ(m->versions[1].url, "https://piston-meta.mojang.com/v1/packages/1b/1.21.1.json");
    EXPECT_EQ(m->versions[1].releaseTime, "2024-08-08T12:24:45+00:00");
    // The summary writer is compact: no whitespace, and keys in the order id, type, url, time,
    // releaseTime.
    EXPECT_EQ(serialize_version_summary(m->versions[1]),
              R"({"id":"1.21.1","type":"release","url":"https://piston-meta.mojang.com/v1/packages/1b/1.21.1.json",)"
              R"("time":"2024-08-08T12:24:45+00:00","releaseTime":"2024-08-08T12:24:45+00:00"})");
}

TEST(VersionManifest, SummaryListIsACompactArray) {
    // Each brace list fills id, type, url, time, releaseTime in that order; the expected text
    // keeps that order and puts no space between array elements.
    const std::vector<VersionSummary> list{{"a", "release", "u", "t", "r"}, {"b", "release", "v", "t", "s"}};
    EXPECT_EQ(json::write_compact(list),
              R"([{"id":"a","type":"release","url":"u","time":"t","releaseTime":"r"},)"
              R"({"id":"b","type":"release","url":"v","time":"t","releaseTime":"s"}])");
}

// The newer record form has arguments present and minecraftArguments absent; game[2] is a
// conditional entry gated on the is_demo_user feature, and jvm[0] and jvm[1] are gated on OS name
// and architecture.
TEST(VersionDetailsRead, WithArguments) {
    const VersionDetails d = details_ok(kVersionWithArguments);
    EXPECT_EQ(d.id, "1.21.1");
    EXPECT_EQ(d.mainClass, "net.minecraft.client.main.Main");
    ASSERT_TRUE(d.arguments);
    EXPECT_FALSE(d.minecraftArguments);
    ASSERT_EQ(d.arguments->game.size(), 4u);
    // text() gives a pointer that is null for a conditional entry, so it is checked before being
    // dereferenced.
    ASSERT_NE(d.arguments->game[0].text(), nullptr);
    EXPECT_EQ(*d.arguments->game[0].text(), "--username");
    const auto* demo = d.arguments->game[2].conditional();
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->rules.at(0).features->at("is_demo_user"), true);
    EXPECT_EQ(demo->value.texts(), std::vector<std::string>{"--demo"});
    ASSERT_EQ(d.arguments->jvm.size(), 5u);
    EXPECT_EQ(d.arguments->jvm[0].conditional()->rules.at(0).os->name, "osx");
    EXPECT_EQ(d.arguments->jvm[1].conditional()->rules.at(0).os->arch, "x86");
    ASSERT_EQ(d.libraries.size(), 2u);
    EXPECT_EQ(d.libraries[1].name, "org.lwjgl:lwjgl:3.3.3:natives-windows");
    EXPECT_EQ(d.libraries[1].rules->at(0).os->name, "windows");
    EXPECT_EQ(d.downloads.client.size, 26836906u);
    // The client download reads with an empty path; the artifact cases in record_parts_test show
    // that an absent path key reads as "".
    EXPECT_EQ(d.downloads.client.path, "");
    EXPECT_EQ(d.assetIndex.id, "17");
    EXPECT_EQ(d.assetIndex.totalSize, 799252591u);
    ASSERT_TRUE(d.javaVersion);
    EXPECT_EQ(d.javaVersion->majorVersion, 21u);
    EXPECT_EQ(d.javaVersion->component, "java-runtime-delta");
}

// The older record form has one argument string and no javaVersion, and its single library uses a
// natives map and classifier downloads with no main artifact.
TEST(VersionDetailsRead, WithMinecraftArguments) {
    const VersionDetails d = details_ok(kVersionWithMinecraftArguments);
    EXPECT_FALSE(d.arguments);
    EXPECT_EQ(d.minecraftArguments,
              "--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory}");
    EXPECT_FALSE(d.javaVersion);
    ASSERT_EQ(d.libraries.size(), 1u);
    const Library& lib = d.libraries[0];
    EXPECT_EQ(lib.natives->at("windows"), "natives-windows");
    EXPECT_FALSE(lib.downloads->artifact);
    EXPECT_EQ(lib.downloads->classifiers->size(), 2u);
    EXPECT_EQ(lib.rules->size(), 2u);
}

// The smallest form has neither argument form, no libraries and no totalSize, and each of these
// optionals reads as empty.
TEST(VersionDetailsRead, WithNeitherArgumentForm) {
    const VersionDetails d = details_ok(kVersionWithNeither);
    EXPECT_FALSE(d.arguments);
    EXPECT_FALSE(d.minecraftArguments);
    EXPECT_TRUE(d.libraries.empty());
    EXPECT_FALSE(d.assetIndex.totalSize);
}

TEST(VersionDetailsRead, ArgumentsNullIsAbsent) {
    // A key given as null must read exactly as if it were left out, so the two records compare
    // equal.
    EXPECT_EQ(details_ok(minimal_with(R"("libraries")", R"("arguments":null,"libraries")")), details_ok(kMinimal));
}

// Every modelled key is written, null when empty, in declared order with two-space indentation;
// keys of the fixture that are not modelled do not appear, and the text ends at the closing brace
// with no newline.
TEST(VersionDetailsWrite, PrettyLayoutWithOnlyTheModelledKeys) {
    EXPECT_EQ(write_version_details(details_ok(kVersionWithNeither)), R"({
  "id": "rd-132211",
  "mainClass": "com.mojang.rubydung.RubyDung",
  "arguments": null,
  "minecraftArguments": null,
  "libraries": [],
  "downloads": {
    "client": {
      "path": "",
      "url": "https://launcher.mojang.com/v1/objects/393e/client.jar",
      "sha1": "393e8d4b4d708587e2accd7c5221db65365e1075",
      "size": 25191
    }
  },
  "assetIndex": {
    "id": "pre-1.6",
    "sha1": "3d8e55480977e32acd9844e545177e69a52f594b",
    "size": 74091,
    "url": "https://launchermeta.mojang.com/v1/packages/3d8e/pre-1.6.json",
    "totalSize": null
  },
  "javaVersion": null
})");
}

TEST(VersionDetailsWrite, KeysNotModelledAreNotWritten) {
    const std::string out = write_version_details(details_ok(kVersionWithArguments));
    // Quoted names match only that exact JSON string, so a search for "type" cannot hit a longer
    // key or a value containing it.
    for (const char* dropped : {"logging", "server", "complianceLevel", "minimumLauncherVersion", "releaseTime",
                                "\"assets\"", "\"type\"", "\"time\""})
        EXPECT_EQ(out.find(dropped), std::string::npos) << dropped;
    // The nested object sits one level deeper, with fields at four spaces, and closes at the outer
    // two.
    EXPECT_NE(out.find("\"javaVersion\": {\n    \"majorVersion\": 21,\n    \"component\": \"java-runtime-delta\"\n  }"),
              std::string::npos);
    // The conditional jvm entry's value list is five levels deep (root, arguments, jvm, the entry,
    // value), so its item is at ten spaces and its bracket closes at eight.
    EXPECT_NE(out.find("\"value\": [\n          \"-XstartOnFirstThread\"\n        ]"), std::string::npos) << out;
    EXPECT_EQ(out.back(), '}');
}

// The serialize_* helpers take the caller's Writer, so each call must follow a key() call and
// carries on at that depth.
TEST(VersionDetailsWrite, NestedWritersWriteIntoTheSameOutput) {
    const VersionDetails d = details_ok(kVersionWithArguments);
    json::Writer w(json::Layout::pretty);
    w.begin_object();
    w.key("downloads");
    serialize_downloads(w, d.downloads);
    w.key("assetIndex");
    serialize_asset_index_ref(w, d.assetIndex);
    w.key("javaVersion");
    // javaVersion is dereferenced without a check; WithArguments asserts that this fixture has
    // one.
    serialize_java_version(w, *d.javaVersion);
    w.end_object();
    const std::string out = w.take();
    // The second key follows a comma and newline at two spaces with its fields at four, which
    // shows that the nested writer kept the outer depth.
    EXPECT_NE(out.find("\n  \"assetIndex\": {\n    \"id\": \"17\",\n"), std::string::npos) << out;
    // totalSize is the last field of the asset index ref, so no comma follows it; the comma after
    // the closing brace separates it from javaVersion.
    EXPECT_NE(out.find("\"totalSize\": 799252591\n  },"), std::string::npos) << out;
}

TEST(VersionDetailsRoundTrip, WrittenPrettyAndReadBackIsEqual) {
    // Each of the three fixture forms must survive a pretty write and a re-read unchanged;
    // substr(0, 40) only shortens the failure message.
    for (std::string_view doc : {kVersionWithArguments, kVersionWithMinecraftArguments, kVersionWithNeither}) {
        const VersionDetails d = details_ok(doc);
        EXPECT_EQ(details_ok(write_version_details(d)), d) << doc.substr(0, 40);
    }
}

// The expected strings are "ok " plus the compact JSON of the record on success, or the error text
// on failure.
TEST(VersionRecordsNested, ReadersOfTheNestedRecords) {
    // Latest also reads from a two-element array, taken as release then snapshot.
    EXPECT_EQ(nested_outcome(read_latest, R"(["1.21.1","24w33a"])"), R"(ok {"release":"1.21.1","snapshot":"24w33a"})");
    EXPECT_EQ(nested_outcome(read_version_summary, R"({"id":"a","type":"b","url":"c","time":"d","releaseTime":"e","x":1})"),
              R"(ok {"id":"a","type":"b","url":"c","time":"d","releaseTime":"e"})");
    EXPECT_EQ(nested_outcome(read_downloads, R"({"client":["p","u","s",1]})"),
              R"(ok {"client":{"path":"p","url":"u","sha1":"s","size":1}})");
    // The array form must supply all five asset index ref fields, including the optional
    // totalSize; four elements fail at column 15, the closing bracket of this 15-character input.
    EXPECT_EQ(nested_outcome(read_asset_index_ref, R"(["i","s",1,"u"])"),
              "invalid length 4, expected struct AssetIndexRef with 5 elements at line 1 column 15");
    // component is optional and reads as null when absent.
    EXPECT_EQ(nested_outcome(read_java_version, R"({"majorVersion":8})"), R"(ok {"majorVersion":8,"component":null})");
}

// One row of the failure table; rows that must succeed are included too, with expected text
// starting "ok ".
struct Case {
    const char* what;
    bool manifest;  // else version details
    std::string input;
    std::string expected;
};

// Columns count from 1. A missing field is reported at the object's closing brace: {"versions":[]}
// is 15 characters, giving column 15, and kMinimal is 152, so the misspelled mainClass gives 152.
// A bad number is reported at its last character: the asset index size is at column 140 of
// kMinimal, so -1 gives 141 and 1.5 gives 142. Fields are read in document order, so
// "assetIndex":5 fails at column 57 before the absent downloads is noticed.
const Case kFailures[] = {
    // Manifest.
    {"empty versions list", true, R"({"latest":{"release":"a","snapshot":"b"},"versions":[]})",
     R"(ok {"latest":{"release":"a","snapshot":"b"},"versions":[]})"},
    {"without latest", true, R"({"versions":[]})", "missing field `latest` at line 1 column 15"},
    {"latest as an array of two", true, R"({"latest":["a","b"],"versions":[]})",
     R"(ok {"latest":{"release":"a","snapshot":"b"},"versions":[]})"},
    {"latest as an array of one", true, R"({"latest":["a"],"versions":[]})",
     "invalid length 1, expected struct Latest with 2 elements at line 1 column 15"},
    {"manifest as an array of one", true, R"([["a","b"]])",
     "invalid length 1, expected struct VersionManifest with 2 elements at line 1 column 11"},
    {"summary without releaseTime", true,
     R"({"latest":["a","b"],"versions":[{"id":"a","type":"b","url":"c","time":"d"}]})",
     "missing field `releaseTime` at line 1 column 74"},
    {"summary as an array of four", true, R"({"latest":["a","b"],"versions":[["a","b","c","d"]]})",
     "invalid length 4, expected struct VersionSummary with 5 elements at line 1 column 49"},
    {"manifest as a string", true, R"("x")", "invalid type: string \"x\", expected struct VersionManifest at line 1 column 3"},
    {"manifest empty", true, "", "EOF while parsing a value at line 1 column 0"},

    // Version details.
    {"empty object", false, "{}", "missing field `id` at line 1 column 2"},
    {"first missing in declaration order", false, R"({"libraries":[],"id":"x"})",
     "missing field `mainClass` at line 1 column 25"},
    {"mainClass in other letter case", false, minimal_with(R"("mainClass")", R"("mainclass")"),
     "missing field `mainClass` at line 1 column 152"},
    {"unknown keys read fine", false, minimal_with(R"("libraries")", R"("x":{"y":[1e999]},"libraries")"),
     R"(ok {"id":"1.0","mainClass":"M","arguments":null,"minecraftArguments":null,"libraries":[],)"
     R"("downloads":{"client":{"path":"","url":"u","sha1":"s","size":1}},)"
     R"("assetIndex":{"id":"1","sha1":"a","size":2,"url":"v","totalSize":null},"javaVersion":null})"},
    {"majorVersion above u32", false,
     minimal_with(R"("libraries")", R"("javaVersion":{"majorVersion":4294967296},"libraries")"),
     "invalid value: integer `4294967296`, expected u32 at line 1 column 68"},
    {"javaVersion as an array of one", false, minimal_with(R"("libraries")", R"("javaVersion":[8],"libraries")"),
     "invalid length 1, expected struct JavaVersion with 2 elements at line 1 column 45"},
    {"asset index size -1", false, minimal_with(R"("size":2)", R"("size":-1)"),
     "invalid value: integer `-1`, expected u64 at line 1 column 141"},
    {"asset index size 1.5", false, minimal_with(R"("size":2)", R"("size":1.5)"),
     "invalid type: floating point `1.5`, expected u64 at line 1 column 142"},
    {"client size -1", false, minimal_with(R"("size":1)", R"("size":-1)"),
     "invalid value: integer `-1`, expected u64 at line 1 column 96"},
    {"totalSize -1", false, minimal_with(R"("url":"v")", R"("url":"v","totalSize":-1)"),
     "invalid value: integer `-1`, expected u64 at line 1 column 165"},
    {"assetIndex as the integer 5", false,
     R"({"id":"1.0","mainClass":"M","libraries":[],"assetIndex":5})",
     "invalid type: integer `5`, expected struct AssetIndexRef at line 1 column 57"},
    {"asset index ref as an array of four", false, minimal_with(R"({"id":"1","sha1":"a","size":2,"url":"v"})", R"(["1","a",2,"v"])"),
     "invalid length 4, expected struct AssetIndexRef with 5 elements at line 1 column 126"},
    {"client as an empty array", false, minimal_with(R"({"url":"u","sha1":"s","size":1})", "[]"),
     "invalid length 1, expected struct DownloadArtifact with 4 elements at line 1 column 67"},
    {"downloads as an empty array", false, minimal_with(R"({"client":{"url":"u","sha1":"s","size":1}})", "[]"),
     "invalid length 0, expected struct Downloads with 1 element at line 1 column 57"},
    {"downloads without client", false, minimal_with(R"({"client":{"url":"u","sha1":"s","size":1}})", "{}"),
     "missing field `client` at line 1 column 57"},
    {"one argument entry a number fails the whole document", false,
     minimal_with(R"("libraries")", R"("arguments":{"game":["--a",7],"jvm":[]},"libraries")"),
     "data did not match any variant of untagged enum Argument at line 1 column 57"},
    {"arguments with game alone", false, minimal_with(R"("libraries")", R"("arguments":{"game":[]},"libraries")"),
     "missing field `jvm` at line 1 column 51"},
    {"library without name", false, minimal_with(R"("libraries":[])", R"("libraries":[{}])"),
     "missing field `name` at line 1 column 43"},
    {"details as an array of six", false, R"(["a","M",null,null,[],{"client":["","u","s",1]}])",
     "invalid length 6, expected struct VersionDetails with 8 elements at line 1 column 48"},
    {"invalid UTF-8 in a string", false, minimal_with(R"("M")", "\"\xC3\x28\""),
     "invalid unicode code point at line 1 column 28"},
    {"byte-order mark", false, "\xEF\xBB\xBF" + kMinimal, "expected value at line 1 column 1"},
};

// Parameterised over kFailures; each row picks the manifest or the details reader through its
// manifest flag.
class VersionRecordsFailures : public ::testing::TestWithParam<Case> {};

TEST_P(VersionRecordsFailures, GiveExpectedText) {
    const Case& c = GetParam();
    const std::string got = c.manifest ? document_outcome(read_version_manifest, c.input)
                                       : document_outcome(read_version_details, c.input);
    // The row's description and input are printed because the test name carries only the row
    // index.
    EXPECT_EQ(got, c.expected) << c.what << "\n" << c.input;
}

// gtest names allow only letters, digits and underscores, and the descriptions contain spaces, so
// caseN names the Nth row of kFailures.
INSTANTIATE_TEST_SUITE_P(EdgeCases, VersionRecordsFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace hadrel::testing
