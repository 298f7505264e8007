#pragma once
// ASCII hexadecimal digits, either case, as digests, hashes and percent-encodings write them.

#include <cstdint>
#include <span>
#include <string>

namespace hadrel {

// The digit's value (0–15), or -1 when `c` is no hexadecimal digit.
constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool is_hex_digit(char c) { return hex_digit_value(c) >= 0; }

// The bytes as lower-case hexadecimal digits, two a byte.
inline std::string lower_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

}  // namespace hadrel
