#pragma once
// UTF-8 decoding and the few character classes the launcher needs, from one table both builds
// share (util/unicode_table.inc).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hadrel::unicode {

// A code point decoded from UTF-8 and the offset just past it. An ill-formed sequence decodes
// as -1 and covers its longest prefix that could begin a well-formed sequence (at least one
// byte), so each ill-formed piece counts once, as U+FFFD would replace it.
struct Decoded {
    std::int32_t code_point;
    std::size_t end;
};
Decoded decode_next(std::string_view text, std::size_t at);

// Unicode White_Space.
bool is_white_space(std::int32_t c);
// Shows no glyph of its own: a control, format, surrogate, private-use, unassigned or separator
// character (the plain blank included), or a mark that extends the grapheme before it.
bool has_no_glyph(std::int32_t c);
// A letter (Alphabetic) or a number (decimal digit, letter number, other number).
bool is_letter_or_number(std::int32_t c);

}  // namespace hadrel::unicode
