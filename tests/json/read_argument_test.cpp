// Reading records from values parsed earlier (command arguments): same kinds and texts, no position.

#include <algorithm>
#include <chrono>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "records_fixture.hpp"

namespace hadrel::json::testing {
namespace {

template <class T>
std::string argument_outcome(std::string_view page_json) {
    auto parsed = parse_value(page_json);
    if (!parsed) return "unparsed: " + parsed.error().display();
    auto r = read_argument<T>(*parsed);
    if (!r) return r.error().display();
    return "ok " + write_compact(*r);
}

TEST(ReadArgument, FailuresHaveNoPosition) {
    EXPECT_EQ(argument_outcome<Item>(R"({"id":5})"), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(argument_outcome<Item>(R"({"id":"a"})"), "missing field `count`");
    EXPECT_EQ(argument_outcome<std::uint32_t>("-1"), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(argument_outcome<std::uint32_t>("1.5"), "invalid type: floating point `1.5`, expected u32");
    EXPECT_EQ(argument_outcome<std::uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(argument_outcome<std::string>("null"), "invalid type: null, expected a string");
}

TEST(ReadArgument, RepeatedKeyArrivesOnceWithLaterValue) {
    EXPECT_EQ(argument_outcome<Item>(R"({"id":"a","count":1,"id":"b"})"), R"(ok {"id":"b","count":1,"note":null})");
}

TEST(ReadArgument, ArrayForm) {
    EXPECT_EQ(argument_outcome<Artifact>(R"(["s",1,"u"])"), R"(ok {"sha1":"s","size":1,"url":"u","path":""})");
    EXPECT_EQ(argument_outcome<Artifact>(R"(["s"])"), "invalid length 1, expected struct DownloadArtifact with 4 elements");
    EXPECT_EQ(argument_outcome<Artifact>(R"(["s",1,"u","p",5])"), "invalid length 5, expected fewer elements in array");
}

TEST(ReadArgument, TwoFormValue) {
    EXPECT_EQ(argument_outcome<Argument>(R"("x")"), R"(ok "x")");
    EXPECT_EQ(argument_outcome<Argument>("true"), "data did not match any variant of untagged enum Argument");
}

TEST(ParseValue, KeepsIntegersApartFromFloatingPoint) {
    auto v = parse_value(R"([1,-1,1.0,-0,18446744073709551615,18446744073709551616])");
    ASSERT_TRUE(v);
    const Array& a = *v->as_array();
    EXPECT_TRUE(std::holds_alternative<std::uint64_t>(a[0].data));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(a[1].data));
    EXPECT_TRUE(std::holds_alternative<double>(a[2].data));
    EXPECT_TRUE(std::holds_alternative<double>(a[3].data));
    EXPECT_TRUE(std::holds_alternative<std::uint64_t>(a[4].data));
    EXPECT_TRUE(std::holds_alternative<double>(a[5].data));
}

TEST(ParseValue, DuplicatesKeptOnlyWhenAsked) {
    EXPECT_EQ(parse_value(R"({"a":1,"a":2})")->as_object()->size(), 1u);
    EXPECT_EQ(parse_value(R"({"a":1,"a":2})", true)->as_object()->size(), 2u);
}

// A key given again keeps its first place and takes the later value, in short and long objects.
TEST(ParseValue, RepeatedKeyInLongObjectKeepsPlaceWithLaterValue) {
    std::string text = "{";
    for (int i = 0; i < 40; ++i) text += fmt::format("\"k{}\":{},", i, i);
    text += R"("k3":"late","k39":"last"})";
    auto v = parse_value(text);
    ASSERT_TRUE(v);
    const Object& members = *v->as_object();
    ASSERT_EQ(members.size(), 40u);
    EXPECT_EQ(members[3], Member("k3", Value("late")));
    EXPECT_EQ(members[39], Member("k39", Value("last")));
    EXPECT_EQ(members[4], Member("k4", Value(std::uint64_t{4})));
}

// A service's reply of one object with many keys: reading stays linear in the number of keys. A
// wall-clock bound would break on a busy machine, so the object is timed against an array of the
// same texts and numbers, which has no keys to check: alternately, the fastest of three runs each,
// so that load slows both alike. A key check that looked at every earlier key would make the
// object hundreds of times slower at this size.
TEST(ParseValue, ObjectWithManyKeysReadsQuickly) {
    constexpr int kKeys = 50'000;
    std::string object = "[{";
    std::string array = "[[";
    for (int i = 0; i < kKeys; ++i) {
        object += fmt::format("{}\"key{}\":{}", i ? "," : "", i, i);
        array += fmt::format("{}\"key{}\",{}", i ? "," : "", i, i);
    }
    object += "}]";
    array += "]]";
    using Clock = std::chrono::steady_clock;
    Clock::duration object_time = Clock::duration::max();
    Clock::duration array_time = Clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        auto v = parse_value(object);
        object_time = std::min(object_time, Clock::now() - start);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->as_array()->front().as_object()->size(), static_cast<std::size_t>(kKeys));
        start = Clock::now();
        auto a = parse_value(array);
        array_time = std::min(array_time, Clock::now() - start);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->as_array()->front().as_array()->size(), static_cast<std::size_t>(2 * kKeys));
    }
    EXPECT_LT(object_time, 20 * array_time)
        << std::chrono::duration_cast<std::chrono::milliseconds>(object_time).count() << " ms for the object, "
        << std::chrono::duration_cast<std::chrono::milliseconds>(array_time).count() << " ms for the array";
}

}  // namespace
}  // namespace hadrel::json::testing
