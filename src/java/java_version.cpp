// The major version in a probe line: `java version "1.8.0_392"`, `openjdk version "21.0.2" ...`.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "java/java.hpp"
#include "util/ascii.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

constexpr std::string_view kMarker = "version \"";

std::optional<std::uint32_t> parse_u32(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The text between the first marker and the next marker or quote; the whole line without one.
std::string_view version_text(std::string_view line) {
    const std::size_t at = line.find(kMarker);
    if (at == std::string_view::npos) return line;
    std::string_view piece = line.substr(at + kMarker.size());
    piece = piece.substr(0, piece.find(kMarker));
    return piece.substr(0, piece.find('"'));
}

}  // namespace

std::optional<std::uint32_t> parse_java_version(std::string_view line) {
    const std::string_view text = trim_white_space(version_text(line));
    std::size_t begin = 0;
    while (begin < text.size() && !is_ascii_digit(text[begin])) ++begin;
    if (begin == text.size()) return std::nullopt;
    std::size_t end = begin;
    while (end < text.size() && is_ascii_digit(text[end])) ++end;
    const auto first = parse_u32(text.substr(begin, end - begin));
    if (!first || *first != 1) return first;

    // The old numbering 1.x: the major is the second piece between dots ("1" alone means 8).
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return 8;
    std::string_view second = text.substr(dot + 1);
    second = second.substr(0, second.find('.'));
    if (second.starts_with('+')) second.remove_prefix(1);
    return parse_u32(second);
}

}  // namespace hadrel
