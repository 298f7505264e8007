#include "auth/random_uuid.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace hadrel::testing {
namespace {

TEST(RandomUuid, TextSetsVersionAndVariantBits) {
    std::array<std::uint8_t, 16> zeros{};
    EXPECT_EQ(uuid_v4_text(zeros), "00000000-0000-4000-8000-000000000000");
    std::array<std::uint8_t, 16> ones;
    ones.fill(0xFF);
    EXPECT_EQ(uuid_v4_text(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(RandomUuid, NewUuidsAreLowerCaseVersion4AndDiffer) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    auto a = new_random_uuid();
    auto b = new_random_uuid();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(std::regex_match(*a, form)) << *a;
    EXPECT_TRUE(std::regex_match(*b, form)) << *b;
    EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace hadrel::testing
