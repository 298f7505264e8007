// The nested records of version records and loader profiles: arguments, rules, libraries and
// download artifacts, read with their own readers and written back.

#include <gtest/gtest.h>

#include <string>

#include "support/record_outcome.hpp"
#include "versions/record_parts.hpp"

namespace hadrel::testing {
namespace {

// Drives the JSON readers and writers of the nested record types one type at a time. A
// parameterised table pairs each input with a Kind; read_as sends it to json::read_value for that
// type and compares the outcome text. The table covers the object form, the array form and the
// error texts with their positions. The remaining tests read or build a record, write it with
// json::write_pretty, and then either compare the exact layout or read the text again and require
// equality.
enum class Kind { arguments, argument, argument_value, rule, os_rule, library, library_downloads, artifact };

// Each Kind maps to one record type; a new Kind needs its own case here, or it reaches the final
// return and every row of that kind fails.
std::string read_as(Kind kind, std::string_view input) {
    switch (kind) {
        case Kind::arguments: return nested_outcome(json::read_value<Arguments>, input);
        case Kind::argument: return nested_outcome(json::read_value<Argument>, input);
        case Kind::argument_value: return nested_outcome(json::read_value<ArgumentValue>, input);
        case Kind::rule: return nested_outcome(json::read_value<Rule>, input);
        case Kind::os_rule: return nested_outcome(json::read_value<OsRule>, input);
        case Kind::library: return nested_outcome(json::read_value<Library>, input);
        case Kind::library_downloads: return nested_outcome(json::read_value<LibraryDownloads>, input);
        case Kind::artifact: return nested_outcome(json::read_value<DownloadArtifact>, input);
    }
    // Reached only for a value outside the listed enumerators.
    return "unreachable";
}

struct Case {
    const char* what;
    Kind kind;
    std::string input;
    std::string expected;
};

// Argument accepts either a string or a conditional object, and when both fail only this message
// is left, so the inner cause (bad feature type, duplicate key, absent field) does not show.
const std::string kNoArgument = "data did not match any variant of untagged enum Argument";
const std::string kNoArgumentValue = "data did not match any variant of untagged enum ArgumentValue";
// The Library fields after name, in written order, each null; a library with only a name reads and
// writes as name followed by these six.
const std::string kLibraryNulls = R"("downloads":null,"natives":null,"rules":null,"url":null,"sha1":null,"size":null)";

// An entry inside a list is reported one column past its end: in {"game":[true],"jvm":[]} the true
// spans columns 10–13 and the error names 14. Argument read alone gives the bare message with no
// position. A feature of the wrong type is a typed error in a Rule or a library rule, but
// kNoArgument inside an Argument, while a syntax fault keeps its own text. Rule rejects a second
// os even after null. Array forms need every field, optional ones included.
const Case kCases[] = {
    // Argument lists and their two forms.
    {"plain and conditional entries", Kind::arguments,
     R"({"game":["--a",{"rules":[{"action":"allow","features":{"is_demo_user":true}}],"value":"--demo"}],"jvm":[]})",
     R"(ok {"game":["--a",{"rules":[{"action":"allow","os":null,"features":{"is_demo_user":true}}],"value":"--demo"}],"jvm":[]})"},
    {"lists written game first", Kind::arguments, R"({"jvm":["-X"],"game":[]})", R"(ok {"game":[],"jvm":["-X"]})"},
    {"game alone", Kind::arguments, R"({"game":[]})", "missing field `jvm` at line 1 column 11"},
    {"jvm alone", Kind::arguments, R"({"jvm":[]})", "missing field `game` at line 1 column 10"},
    {"array form", Kind::arguments, R"([["a"],["b"]])", R"(ok {"game":["a"],"jvm":["b"]})"},
    {"array form one short", Kind::arguments, R"([["a"]])",
     "invalid length 1, expected struct Arguments with 2 elements at line 1 column 7"},
    {"number entry fails the list", Kind::arguments, R"({"game":["a",1],"jvm":[]})", kNoArgument + " at line 1 column 15"},
    {"boolean entry", Kind::arguments, R"({"game":[true],"jvm":[]})", kNoArgument + " at line 1 column 14"},
    {"null entry", Kind::arguments, R"({"game":[],"jvm":[null]})", kNoArgument + " at line 1 column 23"},
    {"array entry", Kind::arguments, R"({"game":[["a"]],"jvm":[]})", kNoArgument + " at line 1 column 15"},
    {"entry", Kind::argument, R"("--username")", R"(ok "--username")"},
    {"number alone", Kind::argument, "5", kNoArgument},
    {"conditional as array", Kind::argument, R"([[],"x"])", kNoArgument},
    {"further keys dropped", Kind::argument, R"({"x":{"deep":[1,2]},"rules":[],"value":"v","y":null})",
     R"(ok {"rules":[],"value":"v"})"},
    {"without value", Kind::argument, R"({"rules":[]})", kNoArgument},
    {"without rules", Kind::argument, R"({"value":"v"})", kNoArgument},
    {"rules twice", Kind::argument, R"({"rules":[],"rules":[],"value":"v"})", kNoArgument},
    {"value twice", Kind::argument, R"({"rules":[],"value":"v","value":"v"})", kNoArgument},
    {"empty value list", Kind::argument, R"({"rules":[],"value":[]})", R"(ok {"rules":[],"value":[]})"},
    {"one-element value list stays a list", Kind::argument, R"({"rules":[],"value":["a"]})",
     R"(ok {"rules":[],"value":["a"]})"},
    {"value list holding a number", Kind::argument, R"({"rules":[],"value":["a",1]})", kNoArgument},
    {"value object", Kind::argument, R"({"rules":[],"value":{}})", kNoArgument},
    {"feature not boolean inside an argument", Kind::argument,
     R"({"rules":[{"action":"allow","features":{"f":1}}],"value":"v"})", kNoArgument},
    {"rule in array form inside an argument", Kind::argument, R"({"rules":[["allow",null,null]],"value":"v"})",
     R"(ok {"rules":[{"action":"allow","os":null,"features":null}],"value":"v"})"},
    {"syntax fault inside an argument", Kind::argument, R"({"rules":[],"value":"v",})",
     "trailing comma at line 1 column 25"},
    {"value text", Kind::argument_value, R"("a")", R"(ok "a")"},
    {"value list", Kind::argument_value, R"(["a","b"])", R"(ok ["a","b"])"},
    {"value number", Kind::argument_value, "1", kNoArgumentValue},
    {"value null", Kind::argument_value, "null", kNoArgumentValue},

    // Rules.
    {"rule with everything", Kind::rule,
     R"({"action":"disallow","os":{"name":"osx","arch":"x86","version":"^10\\."},"features":{"a":true,"b":false}})",
     R"(ok {"action":"disallow","os":{"name":"osx","arch":"x86","version":"^10\\."},"features":{"a":true,"b":false}})"},
    {"action not checked", Kind::rule, R"({"action":"maybe"})", R"(ok {"action":"maybe","os":null,"features":null})"},
    {"action missing", Kind::rule, R"({"os":null})", "missing field `action` at line 1 column 11"},
    {"os null", Kind::rule, R"({"action":"allow","os":null})", R"(ok {"action":"allow","os":null,"features":null})"},
    {"os twice", Kind::rule, R"({"action":"allow","os":{},"os":{}})", "duplicate field `os` at line 1 column 30"},
    {"os twice after null", Kind::rule, R"({"action":"allow","os":null,"os":{}})",
     "duplicate field `os` at line 1 column 32"},
    {"array of action and two nulls", Kind::rule, R"(["allow",null,null])",
     R"(ok {"action":"allow","os":null,"features":null})"},
    {"array of one element", Kind::rule, R"(["allow"])",
     "invalid length 1, expected struct Rule with 3 elements at line 1 column 9"},
    {"array too long", Kind::rule, R"(["allow",null,null,1])", "trailing characters at line 1 column 20"},
    {"feature not boolean", Kind::rule, R"({"action":"allow","features":{"f":"yes"}})",
     "invalid type: string \"yes\", expected a boolean at line 1 column 39"},
    {"features not a map", Kind::rule, R"({"action":"allow","features":[]})",
     "invalid type: sequence, expected a map at line 1 column 29"},
    {"os rule fields all optional", Kind::os_rule, "{}", R"(ok {"name":null,"arch":null,"version":null})"},
    {"os rule array of one", Kind::os_rule, R"(["windows"])",
     "invalid length 1, expected struct OsRule with 3 elements at line 1 column 11"},
    {"os rule as text", Kind::os_rule, R"("windows")",
     "invalid type: string \"windows\", expected struct OsRule at line 1 column 9"},

    // Libraries.
    {"library with name alone", Kind::library, R"({"name":"a:b:1"})", R"(ok {"name":"a:b:1",)" + kLibraryNulls + "}"},
    {"library without name", Kind::library, R"({"url":"u"})", "missing field `name` at line 1 column 11"},
    {"library key differing in case skipped", Kind::library,
     R"({"name":"a:b:1","Rules":[{"action":"disallow"}]})", R"(ok {"name":"a:b:1",)" + kLibraryNulls + "}"},
    {"feature not boolean in a library rule", Kind::library,
     R"({"name":"a:b:1","rules":[{"action":"allow","features":{"f":1}}]})",
     "invalid type: integer `1`, expected a boolean at line 1 column 60"},
    {"natives key twice keeps the later", Kind::library,
     R"({"name":"a:b:1","natives":{"linux":"natives-linux","linux":"natives-linux-${arch}"}})",
     R"(ok {"name":"a:b:1","downloads":null,"natives":{"linux":"natives-linux-${arch}"},"rules":null,"url":null,"sha1":null,"size":null})"},
    {"repository fields", Kind::library,
     R"({"name":"net.fabricmc:fabric-loader:0.16.0","url":"https://maven.fabricmc.net/","sha1":"ab","size":7})",
     R"(ok {"name":"net.fabricmc:fabric-loader:0.16.0","downloads":null,"natives":null,"rules":null,"url":"https://maven.fabricmc.net/","sha1":"ab","size":7})"},
    {"library size -1", Kind::library, R"({"name":"a","size":-1})",
     "invalid value: integer `-1`, expected u64 at line 1 column 21"},
    {"library size 1.5", Kind::library, R"({"name":"a","size":1.5})",
     "invalid type: floating point `1.5`, expected u64 at line 1 column 22"},
    {"library array of seven", Kind::library, R"(["a",null,null,null,null,null,null])",
     R"(ok {"name":"a",)" + kLibraryNulls + "}"},
    {"library array of six", Kind::library, R"(["a",null,null,null,null,null])",
     "invalid length 6, expected struct Library with 7 elements at line 1 column 30"},
    {"downloads with artifact and classifiers", Kind::library_downloads,
     R"({"artifact":{"path":"p.jar","url":"u","sha1":"s","size":1},"classifiers":{"natives-linux":{"url":"v","sha1":"t","size":2}}})",
     R"(ok {"artifact":{"path":"p.jar","url":"u","sha1":"s","size":1},"classifiers":{"natives-linux":{"path":"","url":"v","sha1":"t","size":2}}})"},
    {"downloads empty", Kind::library_downloads, "{}", R"(ok {"artifact":null,"classifiers":null})"},
    {"downloads array of one", Kind::library_downloads, "[null]",
     "invalid length 1, expected struct LibraryDownloads with 2 elements at line 1 column 6"},

    // Download artifacts.
    {"artifact without path", Kind::artifact, R"({"url":"u","sha1":"s","size":3})",
     R"(ok {"path":"","url":"u","sha1":"s","size":3})"},
    {"artifact path null", Kind::artifact, R"({"path":null,"url":"u","sha1":"s","size":3})",
     "invalid type: null, expected a string at line 1 column 12"},
    {"artifact without url", Kind::artifact, R"({"path":"p","sha1":"s","size":3})",
     "missing field `url` at line 1 column 32"},
    {"artifact without sha1 and size", Kind::artifact, R"({"url":"u"})", "missing field `sha1` at line 1 column 11"},
    {"artifact size -1", Kind::artifact, R"({"url":"u","sha1":"s","size":-1})",
     "invalid value: integer `-1`, expected u64 at line 1 column 31"},
    {"artifact size 1.5", Kind::artifact, R"({"url":"u","sha1":"s","size":1.5})",
     "invalid type: floating point `1.5`, expected u64 at line 1 column 32"},
    {"artifact empty array", Kind::artifact, "[]",
     "invalid length 1, expected struct DownloadArtifact with 4 elements at line 1 column 2"},
    {"artifact array", Kind::artifact, R"(["p","u","s",4])", R"(ok {"path":"p","url":"u","sha1":"s","size":4})"},
    {"artifact array without size", Kind::artifact, R"(["p","u","s"])",
     "invalid length 3, expected struct DownloadArtifact with 4 elements at line 1 column 13"},
    {"artifact as number", Kind::artifact, "5", "invalid type: integer `5`, expected struct DownloadArtifact at line 1 column 1"},
};

// Parameterised over kCases; each row names its Kind and its input.
class VersionRulesRead : public ::testing::TestWithParam<Case> {};

TEST_P(VersionRulesRead, GivesExpectedOutcome) {
    const Case& c = GetParam();
    // The description and input are printed on a mismatch because the test name holds only the row
    // index.
    EXPECT_EQ(read_as(c.kind, c.input), c.expected) << c.what << "\n" << c.input;
}

// Names are caseN from the row index, since the descriptions contain spaces and gtest names allow
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EdgeCases, VersionRulesRead, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// The record read where the reader stands at the start of `input`.
template <class T>
T read_ok(std::string_view input) {
    // The Reader starts at the beginning of input, and read_value reads one value of type T from
    // there.
    json::Reader r(input);
    auto value = json::read_value<T>(r);
    EXPECT_TRUE(value) << (value ? "" : value.error().display());
    // On failure the expectation above has already failed the test; a default T lets the remaining
    // checks run.
    return value ? *value : T{};
}

// A default Library with only a name set must still write all seven keys, with the absent
// optionals as null, in declared order.
TEST(VersionRulesWrite, LibraryWithNameAloneWritesEveryFieldAsNull) {
    Library lib;
    lib.name = "a:b:1";
    EXPECT_EQ(json::write_pretty(lib), R"({
  "name": "a:b:1",
  "downloads": null,
  "natives": null,
  "rules": null,
  "url": null,
  "sha1": null,
  "size": null
})");
}

TEST(VersionRulesWrite, ArtifactPathWrittenEvenWhenEmpty) {
    // The input has no path key, and path reads as an empty string rather than as absent.
    const auto artifact = read_ok<DownloadArtifact>(R"({"url":"u","sha1":"s","size":3})");
    EXPECT_EQ(artifact.path, "");
    // The writer emits path even when it is empty, so reading this output back gives the same
    // record.
    EXPECT_EQ(json::write_pretty(artifact), R"({
  "path": "",
  "url": "u",
  "sha1": "s",
  "size": 3
})");
}

TEST(VersionRulesWrite, ConditionalArgumentWritesRulesThenValue) {
    // The input gives value before rules; the written form below puts rules first, following the
    // declared order rather than the input order.
    const auto arg = read_ok<Argument>(R"({"value":["--width","${resolution_width}"],"rules":[]})");
    ASSERT_NE(arg.conditional(), nullptr);
    // text() is null for a conditional entry.
    EXPECT_EQ(arg.text(), nullptr);
    EXPECT_EQ(json::write_pretty(arg), R"({
  "rules": [],
  "value": [
    "--width",
    "${resolution_width}"
  ]
})");
}

TEST(VersionRulesWrite, PlainArgumentIsAString) {
    const auto arg = read_ok<Argument>(R"("--demo")");
    ASSERT_NE(arg.text(), nullptr);
    EXPECT_EQ(*arg.text(), "--demo");
    // A plain argument writes as a bare JSON string, with no layout around it.
    EXPECT_EQ(json::write_pretty(arg), R"("--demo")");
}

TEST(VersionRulesWrite, ArgumentValueTexts) {
    // texts() turns both value forms into a vector: a single string becomes one element, and an
    // empty list stays empty.
    EXPECT_EQ(ArgumentValue(std::string("a")).texts(), std::vector<std::string>{"a"});
    EXPECT_EQ(ArgumentValue(std::vector<std::string>{"a", "b"}).texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ArgumentValue(std::vector<std::string>{}).texts().empty());
}

TEST(VersionRulesWrite, RuleAndOsRuleWriters) {
    // Only name is set in the input os; arch and version, and the absent features, are written as
    // null.
    const auto rule = read_ok<Rule>(R"({"action":"allow","os":{"name":"windows"}})");
    EXPECT_EQ(json::write_pretty(rule), R"({
  "action": "allow",
  "os": {
    "name": "windows",
    "arch": null,
    "version": null
  },
  "features": null
})");
    ASSERT_TRUE(rule.os);
    // OsRule writes its fields the same way on its own as when nested, starting from indentation
    // zero.
    EXPECT_EQ(json::write_pretty(*rule.os), R"({
  "name": "windows",
  "arch": null,
  "version": null
})");
}

TEST(VersionRulesWrite, ArgumentsWriter) {
    // A non-empty list puts each item on its own line, while an empty list is written as [] on one
    // line.
    const auto args = read_ok<Arguments>(R"({"game":["a"],"jvm":[]})");
    EXPECT_EQ(json::write_pretty(args), R"({
  "game": [
    "a"
  ],
  "jvm": []
})");
}

TEST(VersionRulesRoundTrip, ArtifactReadWrittenAndReadAgainIsEqual) {
    // The third input uses the array form with size 18446744073709551615, the largest u64, which
    // must survive being written as a number and read back.
    for (std::string_view input : {R"({"url":"u","sha1":"s","size":3})", R"({"path":"a/b.jar","url":"u","sha1":"s","size":0})",
                                   R"(["x","y","z",18446744073709551615])"}) {
        const auto first = read_ok<DownloadArtifact>(input);
        // Writing always includes path, so the first input, read without one, comes back with path
        // "" and still equals the first read.
        const auto again = read_ok<DownloadArtifact>(json::write_pretty(first));
        EXPECT_EQ(first, again) << input;
    }
}

TEST(VersionRulesRoundTrip, LibraryWithEverything) {
    // Covers every optional part of Library at once, plus an extract key that Library does not
    // model.
    const std::string input = R"({
      "name": "org.lwjgl:lwjgl:3.3.3",
      "downloads": {
        "artifact": {"path": "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar", "url": "https://l/lwjgl.jar", "sha1": "aa", "size": 10},
        "classifiers": {
          "natives-linux": {"path": "n-linux.jar", "url": "https://l/n-linux.jar", "sha1": "bb", "size": 11},
          "natives-windows": {"path": "n-win.jar", "url": "https://l/n-win.jar", "sha1": "cc", "size": 12}
        }
      },
      "natives": {"linux": "natives-linux", "windows": "natives-windows-${arch}"},
      "rules": [{"action": "allow"}, {"action": "disallow", "os": {"name": "osx"}}],
      "extract": {"exclude": ["META-INF/"]}
    })";
    const auto lib = read_ok<Library>(input);
    ASSERT_TRUE(lib.downloads && lib.downloads->classifiers && lib.natives && lib.rules);
    EXPECT_EQ(lib.downloads->classifiers->size(), 2u);
    // The ${arch} placeholder in the natives map is kept as written, not expanded.
    EXPECT_EQ(lib.natives->at("windows"), "natives-windows-${arch}");
    EXPECT_EQ(lib.rules->size(), 2u);
    EXPECT_EQ(lib.rules->at(1).os->name, "osx");
    const std::string written = json::write_pretty(lib);
    // extract is dropped on read, so it is absent from the output, yet the re-read record still
    // equals the first one.
    EXPECT_EQ(written.find("extract"), std::string::npos);
    EXPECT_EQ(read_ok<Library>(written), lib);
}

}  // namespace
}  // namespace hadrel::testing
