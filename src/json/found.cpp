#include "json/found.hpp"

#include <fmt/format.h>

#include "json/number_text.hpp"
#include "util/unicode.hpp"

namespace hadrel::json {
namespace {

// A character prints by itself unless it is a control, format, surrogate, private-use,
// unassigned or separator character (the plain blank excepted) or a combining mark that extends
// the grapheme before it.
bool prints_by_itself(std::int32_t c) { return c == 0x20 || !unicode::has_no_glyph(c); }

}  // namespace

std::string found_null() { return "null"; }
std::string found_bool(bool b) { return fmt::format("boolean `{}`", b ? "true" : "false"); }
std::string found_unsigned(std::uint64_t n) { return fmt::format("integer `{}`", n); }
std::string found_signed(std::int64_t n) { return fmt::format("integer `{}`", n); }
std::string found_float(double d) { return fmt::format("floating point `{}`", shortest_decimal(d)); }
std::string found_sequence() { return "sequence"; }
std::string found_map() { return "map"; }

std::string found_string(std::string_view s) {
    std::string out = "string \"";
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        const unicode::Decoded decoded = unicode::decode_next(s, i);
        const std::int32_t c = decoded.code_point;
        i = decoded.end;
        switch (c) {
            case 0: out += "\\0"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            default: break;
        }
        if (c < 0 || !prints_by_itself(c))
            out += fmt::format("\\u{{{:x}}}", c < 0 ? 0xFFFD : c);
        else
            out.append(s.substr(start, i - start));
    }
    out += '"';
    return out;
}

std::string found_value(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return found_null(); }
        std::string operator()(bool b) const { return found_bool(b); }
        std::string operator()(std::uint64_t n) const { return found_unsigned(n); }
        std::string operator()(std::int64_t n) const { return found_signed(n); }
        std::string operator()(double d) const { return found_float(d); }
        std::string operator()(const std::string& s) const { return found_string(s); }
        std::string operator()(const Array&) const { return found_sequence(); }
        std::string operator()(const Object&) const { return found_map(); }
    };
    return std::visit(Visitor{}, v.data);
}

std::string invalid_type_text(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}
std::string invalid_value_text(std::string_view found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found, expected);
}
std::string invalid_length_text(std::size_t n, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", n, expected);
}
std::string missing_field_text(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field_text(std::string_view key) { return fmt::format("duplicate field `{}`", key); }
std::string no_form_text(std::string_view type_name) {
    return fmt::format("data did not match any variant of untagged enum {}", type_name);
}

}  // namespace hadrel::json
