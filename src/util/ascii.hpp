#pragma once
// ASCII character classes and case, whatever the locale: the texts they read (URLs, JSON, version
// numbers, file names) are defined in ASCII terms.

#include <algorithm>
#include <string_view>

namespace hadrel {

// Takes an int so that a code point or a byte read as unsigned is tested as it is, never cut to a
// char first.
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }

constexpr bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "a"-"z" as "A"-"Z"; every other byte as it is.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Byte for byte, with ASCII letters equal in either case.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

}  // namespace hadrel
