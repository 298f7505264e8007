/*
 * Checks UTF-8 for well-formedness and repairs ill-formed bytes. is_valid_utf8 applies the same
 * lead-byte ranges and narrowed second-byte bounds as unicode::decode_next, but stops at the first
 * fault. lossy_utf8 walks the text with decode_next, copies each well-formed sequence byte for
 * byte and puts U+FFFD in place of each ill-formed piece.
 */
#include "util/utf8.hpp"

#include <cstdint>

#include "util/unicode.hpp"

namespace hadrel {

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid, and checking the length first
        // keeps the reads below in bounds.
        if (n - i < len) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    // Valid text fits exactly in this reserve; a single replaced byte becomes three bytes, so the
    // output can grow past it.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unicode::Decoded decoded = unicode::decode_next(bytes, i);
        if (decoded.code_point < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(i, decoded.end - i));
        // decode_next always advances by at least one byte, so the loop ends.
        i = decoded.end;
    }
    return out;
}

}  // namespace hadrel
