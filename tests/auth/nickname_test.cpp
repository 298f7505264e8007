/*
 * Runs each table case through validate_nickname. A success must equal the expected trimmed name,
 * and a failure must carry invalid_nickname with the expected message. One table therefore covers
 * trimming, length counting and the character check, in that order.
 */
#include "auth/nickname.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>

namespace hadrel::testing {
namespace {

constexpr const char* kLength = "Ник должен содержать от 3 до 16 символов";
constexpr const char* kCharacters = "Разрешены только латинские буквы, цифры, _ и -";

struct Case {
    const char* what;
    std::string input;
    std::string expected;  // the trimmed name, or the failure's message
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The last case has more than sixteen code points, so the length message wins even though '!' and
// Ж are not allowed. The zero-width space is not trimmed, so that case fails on characters
// instead.
const Case kCases[] = {
    {"plain name", "Steve", "Steve"},
    {"ASCII blanks around", " \t Steve \r\n", "Steve"},
    {"Unicode white space around", "\u3000\u00A0Steve\u2029\u0085", "Steve"},
    {"every allowed kind", "a_Z-9", "a_Z-9"},
    {"three characters", "abc", "abc"},
    {"sixteen characters", "abcdefghijklmnop", "abcdefghijklmnop"},
    {"two characters", "ab", kLength},
    {"seventeen characters", "abcdefghijklmnopq", kLength},
    {"blanks only", "     ", kLength},
    {"empty", "", kLength},
    {"five Cyrillic letters", "Игрок", kCharacters},
    {"exclamation mark", "Player!", kCharacters},
    {"blank inside", "a b", kCharacters},
    {"zero-width space is not white space", "\u200BSteve", kCharacters},
    // Code points are counted, not bytes: 16 Cyrillic letters are 32 bytes.
    {"three non-Latin letters", "ЖЖЖ", kCharacters},
    {"sixteen non-Latin letters", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", kCharacters},
    {"two non-Latin letters", "ЖЖ", kLength},
    {"length tested before characters", "Ж!ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", kLength},
};

class NicknameRule : public ::testing::TestWithParam<Case> {};

TEST_P(NicknameRule, TrimsThenCountsThenChecksCharacters) {
    const Case& c = GetParam();
    auto result = validate_nickname(c.input);
    if (result) {
        EXPECT_EQ(*result, c.expected);
    } else {
        EXPECT_EQ(result.error().code, ErrorCode::invalid_nickname);
        EXPECT_EQ(result.error().message, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NicknameRule, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace hadrel::testing
