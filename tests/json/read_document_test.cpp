// Reading whole documents: values, failure texts and their positions.

#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "records_fixture.hpp"

namespace hadrel::json::testing {
namespace {

// There is one name for each type the table reads as, so a single array of Case can mix records,
// two-form values, integers, strings and raw Value. read_as turns each name into the matching
// outcome<T>.
enum class Kind { item, holder, artifact, hit, hashes, argument, args, u32, u64, text, flag, list, value };

// "ok <compact JSON of what was read>" or the failure's display text.
template <class T>
std::string outcome(std::string_view input) {
    // read_document reads the entire input as a T. Trailing whitespace is accepted, but any other
    // trailing byte makes it fail, as the "other byte after" row shows.
    auto r = read_document<T>(input);
    if (!r) return r.error().display();
    // Writing the result back with write_compact makes defaults visible. For example, Item read
    // from {"id":"a","count":1} prints as {"id":"a","count":1,"note":null}.
    return "ok " + write_compact(*r);
}

std::string read_as(Kind kind, std::string_view input) {
    // Every enumerator returns inside the switch. The line after it is reached only if kind holds
    // a value outside the enum, and it keeps the function from ending without a return.
    switch (kind) {
        // Item needs id and count. A missing one is named in field order, at the position of the
        // closing brace.
        case Kind::item: return outcome<Item>(input);
        case Kind::holder: return outcome<Holder>(input);
        // Artifact may also be given as an array, and its defaulted last element may be left out.
        // In a whole document, one element too many is reported as trailing characters.
        case Kind::artifact: return outcome<Artifact>(input);
        case Kind::hit: return outcome<Hit>(input);
        case Kind::hashes: return outcome<Hashes>(input);
        // A two-form value that fits neither form fails with no position at top level, but with a
        // position inside a list. Syntax and escape faults inside it keep their position.
        case Kind::argument: return outcome<Argument>(input);
        case Kind::args: return outcome<std::vector<Argument>>(input);
        case Kind::u32: return outcome<std::uint32_t>(input);
        // Integers above 18446744073709551615 are read as floating point, so those rows end in
        // "invalid type", not "invalid value". Minus zero and exponents also read as floating
        // point.
        case Kind::u64: return outcome<std::uint64_t>(input);
        case Kind::text: return outcome<std::string>(input);
        case Kind::flag: return outcome<bool>(input);
        case Kind::list: return outcome<std::vector<std::uint32_t>>(input);
        case Kind::value: return outcome<Value>(input);
    }
    return "unreachable";
}

struct Case {
    // This description is shown when the row fails, and it becomes the test's name.
    const char* what;
    Kind kind;
    // The input is a std::string so that inputs built with nested() fit.
    std::string input;
    std::string expected;
};

// Wraps inner in depth pairs of brackets: nested(3, "1") is "[[[1]]]", and nested(0) is empty.
std::string nested(std::size_t depth, std::string_view inner = "") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// Expected texts are exact. Lines count from 1, and the column is that of the last byte consumed
// when the fault was found, with 0 before any byte. In {"id": 5, whatever the 5 is byte 8, so the
// wrong kind is reported at column 8 before the later junk is seen. A value that is actually read
// may open 127 brackets, and the 128th fails. Values of unknown keys are skipped at any depth, yet
// still checked for syntax.
const Case kCases[] = {
    // The document as a whole.
    {"empty document", Kind::item, "", "EOF while parsing a value at line 1 column 0"},
    {"byte-order mark", Kind::item, "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"line feed and carriage return after", Kind::item, "{\"id\":\"a\",\"count\":1}\n\r",
     "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},
    {"other byte after", Kind::item, "{\"id\":\"a\",\"count\":1} x", "trailing characters at line 1 column 22"},
    {"second value after", Kind::u32, "1 2", "trailing characters at line 1 column 3"},

    // Records in object form.
    {"empty object names first required field", Kind::item, "{}", "missing field `id` at line 1 column 2"},
    {"missing field at closing brace", Kind::item, "{\"id\":\"a\"\n}", "missing field `count` at line 2 column 1"},
    {"wrong kind reported at its last byte", Kind::item, "{\"id\": 5, whatever",
     "invalid type: integer `5`, expected a string at line 1 column 8"},
    {"position on a later line", Kind::item, "{\n  \"id\": true\n}",
     "invalid type: boolean `true`, expected a string at line 2 column 12"},
    {"unknown key any number of times", Kind::item, "{\"x\":1,\"x\":[2],\"id\":\"a\",\"count\":1}",
     "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},
    {"known key twice", Kind::item, "{\"id\":\"a\",\"id\":\"a\",\"count\":1}", "duplicate field `id` at line 1 column 14"},
    {"known key twice after null", Kind::item, "{\"note\":null,\"note\":\"x\"}",
     "duplicate field `note` at line 1 column 19"},
    {"escaped key matches", Kind::item, "{\"\\u0069d\":\"a\",\"count\":1}", "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},
    {"key case differs", Kind::item, "{\"ID\":\"x\",\"id\":\"b\",\"count\":2}", "ok {\"id\":\"b\",\"count\":2,\"note\":null}"},
    {"further key reads as the field", Kind::hit, "{\"project_id\":\"p\",\"title\":\"t\"}",
     "ok {\"projectId\":\"p\",\"title\":\"t\"}"},
    {"main and further key both given", Kind::hit, "{\"projectId\":\"p\",\"project_id\":\"q\",\"title\":\"t\"}",
     "duplicate field `projectId` at line 1 column 29"},
    {"required field null", Kind::item, "{\"id\":null,\"count\":1}",
     "invalid type: null, expected a string at line 1 column 10"},
    {"optional field null", Kind::item, "{\"id\":\"a\",\"count\":1,\"note\":null}",
     "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},
    {"record given a string", Kind::item, "\"a\"", "invalid type: string \"a\", expected struct Item at line 1 column 3"},
    {"record given a map-less array", Kind::hashes, "[]", "invalid length 0, expected struct Hashes with 1 element at line 1 column 2"},

    // Skipping the values of unknown keys.
    {"skipped deep value", Kind::item, "{\"x\":" + nested(1000) + ",\"id\":\"a\",\"count\":1}",
     "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},
    {"skipped number out of range", Kind::item, "{\"x\":1e999,\"id\":\"a\",\"count\":1}",
     "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},
    {"skipped lone surrogate", Kind::item, "{\"x\":\"\\ud800\",\"id\":\"a\",\"count\":1}",
     "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},
    {"skipped value still checked for syntax", Kind::item, "{\"x\":[1 2],\"id\":\"a\"}", "expected `,` or `]` at line 1 column 9"},
    {"skipped trailing comma", Kind::item, "{\"x\":{\"a\":1,},\"id\":\"a\"}", "trailing comma at line 1 column 13"},

    // The same values read rather than skipped.
    {"deep value in a two-form value", Kind::argument, nested(200), "recursion limit exceeded at line 1 column 128"},
    {"127 open is still fine", Kind::value, nested(127), "ok " + nested(127)},
    {"number out of range", Kind::item, "{\"id\":\"a\",\"count\":1e999}", "number out of range at line 1 column 23"},
    {"lone leading surrogate", Kind::item, "{\"id\":\"\\ud800\"}", "unexpected end of hex escape at line 1 column 14"},
    {"lone trailing surrogate", Kind::text, "\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
    {"leading surrogate then no trailing one", Kind::text, "\"\\ud800\\u0041\"",
     "lone leading surrogate in hex escape at line 1 column 13"},
    {"surrogate pair", Kind::text, "\"\\ud83d\\ude00\"", "ok \"\xF0\x9F\x98\x80\""},

    // Unsigned integers.
    {"u32 largest", Kind::u32, "4294967295", "ok 4294967295"},
    {"u32 too large", Kind::u32, "4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
    {"u32 negative", Kind::u32, "-1", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
    {"u32 minus zero", Kind::u32, "-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
    {"u32 fraction", Kind::u32, "1.5", "invalid type: floating point `1.5`, expected u32 at line 1 column 3"},
    {"u32 exponent", Kind::u32, "4e3", "invalid type: floating point `4000.0`, expected u32 at line 1 column 3"},
    {"u64 largest", Kind::u64, "18446744073709551615", "ok 18446744073709551615"},
    {"u64 beyond is floating point", Kind::u64, "18446744073709551616",
     "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20"},
    {"most negative integer", Kind::u64, "-9223372036854775808",
     "invalid value: integer `-9223372036854775808`, expected u64 at line 1 column 20"},
    {"below most negative integer", Kind::u64, "-9223372036854775809",
     "invalid type: floating point `-9223372036854776000.0`, expected u64 at line 1 column 20"},
    {"u32 given a string", Kind::u32, "\"7\"", "invalid type: string \"7\", expected u32 at line 1 column 3"},
    {"tiny number underflows to zero", Kind::u32, "1e-999", "invalid type: floating point `0.0`, expected u32 at line 1 column 6"},

    // Other kinds.
    {"boolean given null", Kind::flag, "null", "invalid type: null, expected a boolean at line 1 column 4"},
    {"list given a map", Kind::list, "{}", "invalid type: map, expected a sequence at line 1 column 0"},
    {"map with a key twice", Kind::holder, "{\"items\":[],\"counts\":{\"a\":1,\"a\":2},\"flag\":true,\"total\":0}",
     "ok {\"items\":[],\"counts\":{\"a\":2},\"flag\":true,\"total\":0}"},
    {"map given a list", Kind::holder, "{\"counts\":[]}", "invalid type: sequence, expected a map at line 1 column 10"},
    {"fault inside a list element", Kind::holder, "{\"items\":[{\"id\":1}]}",
     "invalid type: integer `1`, expected a string at line 1 column 17"},
    {"string display escapes", Kind::u32, "\"a\\tb\\u0000\\\"\\\\\\u0301\\u00a0\xD0\xB6\"",
     "invalid type: string \"a\\tb\\0\\\"\\\\\\u{301}\\u{a0}\xD0\xB6\", expected u32 at line 1 column 30"},

    // Records in array form.
    {"array form", Kind::artifact, "[\"s\",1,\"u\",\"p\"]", "ok {\"sha1\":\"s\",\"size\":1,\"url\":\"u\",\"path\":\"p\"}"},
    {"array form, default at the end", Kind::artifact, "[\"s\",1,\"u\"]", "ok {\"sha1\":\"s\",\"size\":1,\"url\":\"u\",\"path\":\"\"}"},
    {"array form, one element short", Kind::artifact, "[\"s\",1]",
     "invalid length 2, expected struct DownloadArtifact with 4 elements at line 1 column 7"},
    {"array form, one element more", Kind::artifact, "[\"s\",1,\"u\",\"p\",5]", "trailing characters at line 1 column 16"},
    {"array form, trailing comma", Kind::artifact, "[\"s\",1,\"u\",\"p\",]", "trailing comma at line 1 column 16"},
    {"optional element still needed", Kind::item, "[\"a\",1]", "invalid length 2, expected struct Item with 3 elements at line 1 column 7"},
    {"optional element null", Kind::item, "[\"a\",1,null]", "ok {\"id\":\"a\",\"count\":1,\"note\":null}"},

    // Two-form values.
    {"first form", Kind::argument, "\"--demo\"", "ok \"--demo\""},
    {"second form", Kind::argument, "{\"rules\":[],\"value\":\"x\"}", "ok {\"rules\":[],\"value\":\"x\"}"},
    {"no form at top level has no position", Kind::argument, "5", "data did not match any variant of untagged enum Argument"},
    {"form without array form", Kind::argument, "[[],\"x\"]", "data did not match any variant of untagged enum Argument"},
    {"duplicate key makes a form not fit", Kind::argument, "{\"rules\":[],\"value\":\"x\",\"value\":\"y\"}",
     "data did not match any variant of untagged enum Argument"},
    {"unknown keys decoded too", Kind::argument, "{\"rules\":[],\"value\":\"x\",\"z\":\"\\ud800\"}",
     "unexpected end of hex escape at line 1 column 36"},
    {"no form inside a list is positioned", Kind::args, "[\"a\",5]",
     "data did not match any variant of untagged enum Argument at line 1 column 7"},

    // Syntax faults.
    {"EOF in list", Kind::list, "[1,", "EOF while parsing a value at line 1 column 3"},
    {"EOF after element", Kind::list, "[1", "EOF while parsing a list at line 1 column 2"},
    {"EOF in object", Kind::item, "{\"id\":\"a\"", "EOF while parsing an object at line 1 column 9"},
    {"EOF in string", Kind::text, "\"abc", "EOF while parsing a string at line 1 column 4"},
    {"cut-off literal", Kind::flag, "tru", "EOF while parsing a value at line 1 column 3"},
    {"wrong literal", Kind::flag, "trux", "expected ident at line 1 column 4"},
    {"missing colon", Kind::item, "{\"id\" \"a\"}", "expected `:` at line 1 column 7"},
    {"missing comma in list", Kind::list, "[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"missing comma in object", Kind::item, "{\"id\":\"a\" \"count\":1}", "expected `,` or `}` at line 1 column 11"},
    {"not a value", Kind::list, "[1,x]", "expected value at line 1 column 4"},
    {"bad escape", Kind::text, "\"\\x\"", "invalid escape at line 1 column 3"},
    {"short unicode escape", Kind::text, "\"\\u12G4\"", "invalid escape at line 1 column 7"},
    {"leading zero", Kind::u32, "01", "invalid number at line 1 column 2"},
    {"minus alone", Kind::u32, "-", "EOF while parsing a value at line 1 column 1"},
    {"minus without digit", Kind::u32, "-a", "invalid number at line 1 column 2"},
    {"point at end", Kind::u32, "1.", "EOF while parsing a value at line 1 column 2"},
    {"point without digit", Kind::u32, "1.e", "invalid number at line 1 column 3"},
    {"exponent without digit", Kind::u32, "1e+x", "invalid number at line 1 column 4"},
    {"invalid UTF-8", Kind::text, "\"\xC3\x28\"", "invalid unicode code point at line 1 column 4"},
    {"control character", Kind::text, "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"key not a string", Kind::item, "{1:2}", "key must be a string at line 1 column 2"},
    {"trailing comma in list", Kind::list, "[1,]", "trailing comma at line 1 column 4"},
    {"trailing comma in object", Kind::item, "{\"id\":\"a\",}", "trailing comma at line 1 column 11"},
    {"first fault wins over a later syntax fault", Kind::item, "{\"id\":5 garbage", "invalid type: integer `5`, expected a string at line 1 column 7"},
};

// The fixture adds no state: each instance gets one Case through GetParam().
class ReadDocument : public ::testing::TestWithParam<Case> {};

TEST_P(ReadDocument, GivesValueOrExactFailure) {
    const Case& c = GetParam();
    // Comparing whole strings checks the value, the kind of failure and the position at once. The
    // streamed c.what shows which row failed.
    EXPECT_EQ(read_as(c.kind, c.input), c.expected) << c.what;
}

// Test names come from what, with every byte other than a letter or digit turned into '_', so "u32
// minus zero" becomes u32_minus_zero. gtest accepts only such names, and no two rows may map to
// the same one.
INSTANTIATE_TEST_SUITE_P(Cases, ReadDocument, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast keeps bytes above 127 from reaching isalnum as negative values, which are outside
    // the range it accepts.
    for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(ReadDocument, MapKeepsLaterValueOfRepeatedKey) {
    // The "map with a key twice" row checks the written form. This test reads the map itself, with
    // another key between the repeats.
    auto r = read_document<Holder>(R"({"items":[],"counts":{"a":1,"b":3,"a":2},"flag":false,"total":1})");
    ASSERT_TRUE(r);
    // The key a is counted once, giving the two entries a and b.
    EXPECT_EQ(r->counts.size(), 2u);
    EXPECT_EQ(r->counts.at("a"), 2u);
}

TEST(ReadDocument, SkippingVeryDeepValueNeedsNoStack) {
    // The value nests 200000 levels deep under a key that Hashes does not know. This is far past
    // the 127-level limit for values that are read, yet skipping it must succeed.
    const std::string doc = "{\"x\":" + nested(200000) + ",\"sha1\":\"s\"}";
    auto r = read_document<Hashes>(doc);
    // On failure, the display text is printed to show which fault stopped the read.
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->sha1, "s");
}

}  // namespace
}  // namespace hadrel::json::testing
