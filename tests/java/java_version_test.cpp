#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "java/java.hpp"

namespace hadrel {
namespace {

TEST(JavaVersionTest, MajorFromTheFirstLine) {
    struct Case {
        std::string line;
        std::optional<std::uint32_t> major;
    };
    const Case cases[] = {
        // The version texts of the rule itself.
        {"21.0.2", 21},
        {"17", 17},
        {"1.8.0_392", 8},
        {"1.7.0", 7},
        {"1", 8},
        {"1.x", std::nullopt},
        {"no digits here", std::nullopt},
        {"", std::nullopt},
        // Whole probe lines.
        {R"(openjdk version "21.0.2" 2024-01-16 LTS)", 21},
        {R"(java version "1.8.0_392")", 8},
        {R"(openjdk version "17.0.15" 2025-04-15)", 17},
        {R"(openjdk version "25" 2025-09-16)", 25},
        {R"(openjdk version "1.8.0_392-b08" "extra")", 8},
        {R"(version "11.0.1" then version "99")", 11},
        {R"(openjdk version "  9.0.4  ")", 9},
        {R"(openjdk version "")", std::nullopt},
        {R"(openjdk version "ea")", std::nullopt},
        // A notice line that comes before the version line is judged by itself.
        {"Picked up _JAVA_OPTIONS: -Xmx2g", 2},
        {"Picked up JAVA_TOOL_OPTIONS: -Dfile.encoding=UTF-8", 8},
        {"Picked up _JAVA_OPTIONS: -Dawt.useSystemAAFontSettings=on", std::nullopt},
        // The old numbering: only the second piece between dots counts.
        {"1.+8", 8},
        {"1.08.0", 8},
        {"1..0", std::nullopt},
        {"1.-8", std::nullopt},
        {"1.4294967296", std::nullopt},
        {"v1.11", 11},
        // Numbers that do not fit 32 bits.
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        // Only ASCII digits count.
        {"٣", std::nullopt},
        {"٣.0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_java_version(c.line), c.major) << c.line;
}

}  // namespace
}  // namespace hadrel
