/*
 * Splits and trims text at Unicode white space, decoding it as UTF-8 with unicode::decode_next.
 * split_white_space walks code points and records each maximal run of non-white ones.
 * trim_white_space reuses that split and spans from the first piece's start to the last piece's
 * end, so white space inside the text is kept.
 */
#include "util/white_space.hpp"

#include "util/unicode.hpp"

namespace hadrel {
namespace {

struct CodePoint {
    bool white;
    std::size_t end;
};

// The code point at `at`; an ill-formed sequence is one non-blank character.
CodePoint next_code_point(std::string_view s, std::size_t at) {
    const unicode::Decoded decoded = unicode::decode_next(s, at);
    return {unicode::is_white_space(decoded.code_point), decoded.end};
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    const auto pieces = split_white_space(text);
    // Returns an empty view at the start of text rather than a default one, so its data still
    // points into text.
    if (pieces.empty()) return text.substr(0, 0);
    const char* begin = pieces.front().data();
    const char* end = pieces.back().data() + pieces.back().size();
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t piece = 0;
    bool in_piece = false;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint cp = next_code_point(text, at);
        if (cp.white && in_piece) {
            // A piece closes where the first white code point begins, so a multibyte blank such as
            // U+00A0 never ends up inside a piece.
            out.push_back(text.substr(piece, at - piece));
            in_piece = false;
        } else if (!cp.white && !in_piece) {
            piece = at;
            in_piece = true;
        }
        at = cp.end;
    }
    // A piece that runs to the end has no white space after it to close it, so it is added here.
    if (in_piece) out.push_back(text.substr(piece));
    return out;
}

}  // namespace hadrel
