/*
 * Decodes UTF-8 one code point at a time and answers character-class questions from a table of
 * runs. decode_next checks each lead byte and narrows the bounds of the byte after it to exclude
 * overlong forms, surrogates and values past U+10FFFF. The class queries use binary search to find
 * the run that holds a code point, then test one flag bit.
 */
#include "util/unicode.hpp"

#include <algorithm>
#include <iterator>

namespace hadrel::unicode {
namespace {

enum Flag : std::uint8_t { kWhiteSpace = 1, kNoGlyph = 2, kLetterOrNumber = 4 };

// A run lasts from first to the next run's first. kRuns must be sorted by first, and its first run
// must start at or below 0.
struct Run {
    std::int32_t first;
    std::uint8_t flags;
};

constexpr Run kRuns[] = {
#include "util/unicode_table.inc"
};

std::uint8_t flags_of(std::int32_t c) {
    // Out-of-range values, including the -1 that decode_next gives for ill-formed input, have no
    // flags.
    if (c < 0 || c > 0x10FFFF) return 0;
    // This finds the first run that starts after c, so the run before it holds c. With runs at 0
    // and 0x80, c = 0x41 lands in the first.
    const auto after = std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                                        [](std::int32_t value, const Run& run) { return value < run.first; });
    return std::prev(after)->flags;
}

}  // namespace

Decoded decode_next(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // at must be below text.size(), because the lead byte is read without a bounds check.
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, at + 1};
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the bounds of the byte after the lead
    std::int32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        // C0, C1, F5 to FF and stray continuation bytes never begin a sequence, so each counts as
        // one ill-formed byte.
        return {-1, at + 1};
    }
    std::size_t i = at + 1;
    // On a bad or missing byte, end stops at that byte so it is decoded again next time. E.g. E2
    // 82 41 gives -1 ending just before the 41.
    for (std::size_t k = 1; k < length; ++k, ++i) {
        if (i >= text.size()) return {-1, i};
        const std::uint8_t b = byte(i);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {-1, i};
        c = (c << 6) | (b & 0x3F);
    }
    return {c, i};
}

bool is_white_space(std::int32_t c) { return (flags_of(c) & kWhiteSpace) != 0; }
bool has_no_glyph(std::int32_t c) { return (flags_of(c) & kNoGlyph) != 0; }
bool is_letter_or_number(std::int32_t c) { return (flags_of(c) & kLetterOrNumber) != 0; }

}  // namespace hadrel::unicode
