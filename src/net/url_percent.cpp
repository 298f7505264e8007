/*
 * Encodes single bytes for the URL encode sets and decodes "%XX" sequences. in_set tests the sets
 * from the smallest up and returns as soon as it reaches the set asked for, so each larger set
 * adds its own bytes to those of the smaller ones.
 */
#include "net/url_percent.hpp"

#include "util/hex_digit.hpp"

namespace hadrel::net {
namespace {

bool in_set(unsigned char c, EncodeSet set) {
    // Controls, DEL and every non-ASCII byte are in every set.
    if (c < 0x20 || c > 0x7E) return true;
    if (set == EncodeSet::c0_control) return false;
    if (set == EncodeSet::fragment) return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    if (c == ' ' || c == '"' || c == '#' || c == '<' || c == '>') return true;
    if (set == EncodeSet::query) return false;
    if (set == EncodeSet::special_query) return c == '\'';
    if (c == '?' || c == '^' || c == '`' || c == '{' || c == '}') return true;
    if (set == EncodeSet::path) return false;
    // Userinfo adds these bytes; the range from '[' to ']' covers '[', '\\' and ']'.
    return c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= ']') || c == '|';
}

}  // namespace

void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set) {
    if (!in_set(byte, set)) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    // High nibble, then low: 0xC3 is written as "%C3".
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two hexadecimal digits after it. "%4" at the end and "%zz" stay as they are.
        // Decoded bytes are not decoded again, so "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 && hex_digit_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace hadrel::net
