// Writing records in the pretty and compact layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/json.hpp"
#include "records_fixture.hpp"

namespace hadrel::json::testing {
namespace {

TEST(Write, EscapesOnlyWhatJsonRequires) {
    Hashes h{"\"\\\b\f\n\r\t\x01\x1f/\x7f\xD0\xB6"};
    EXPECT_EQ(write_compact(h), "{\"sha1\":\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f/\x7f\xD0\xB6\"}");
}

TEST(Write, PrettyLayout) {
    Holder h;
    h.items = {Item{"a", 1, std::nullopt}};
    h.flag = true;
    EXPECT_EQ(write_pretty(h),
              "{\n"
              "  \"items\": [\n"
              "    {\n"
              "      \"id\": \"a\",\n"
              "      \"count\": 1,\n"
              "      \"note\": null\n"
              "    }\n"
              "  ],\n"
              "  \"counts\": {},\n"
              "  \"flag\": true,\n"
              "  \"total\": 0\n"
              "}");
}

TEST(Write, CompactLayoutHasNoWhitespace) {
    Holder h;
    h.counts = {{"a", 1}};
    EXPECT_EQ(write_compact(h), R"({"items":[],"counts":{"a":1},"flag":false,"total":0})");
}

TEST(Write, FloatsShortestWithPointZero) {
    struct Row {
        float value;
        const char* text;
    };
    for (const Row& row : {Row{100.0f, "100.0"}, Row{0.0f, "0.0"}, Row{1.0f / 3.0f * 100.0f, "33.333336"},
                           Row{0.5f, "0.5"}, Row{std::numeric_limits<float>::quiet_NaN(), "null"},
                           Row{std::numeric_limits<float>::infinity(), "null"}}) {
        EXPECT_EQ(write_compact(Progress{"download", row.value}),
                  std::string("{\"phase\":\"download\",\"percent\":") + row.text + "}");
    }
}

TEST(Write, RoundTripsThroughBothLayouts) {
    const std::string doc =
        R"({"items":[{"id":"ж\n","count":4294967295,"note":"x"}],"counts":{"k":7},"flag":true,"total":18446744073709551615})";
    auto first = read_document<Holder>(doc);
    ASSERT_TRUE(first);
    EXPECT_EQ(write_compact(*first), doc);
    auto again = read_document<Holder>(write_pretty(*first));
    ASSERT_TRUE(again);
    EXPECT_EQ(write_compact(*again), doc);
}

TEST(Write, ValueKeepsMemberOrder) {
    auto v = parse_value(R"({"b":1,"a":[true,null,-2,1.5,"s"]})");
    ASSERT_TRUE(v);
    EXPECT_EQ(write_compact(*v), R"({"b":1,"a":[true,null,-2,1.5,"s"]})");
}

}  // namespace
}  // namespace hadrel::json::testing
