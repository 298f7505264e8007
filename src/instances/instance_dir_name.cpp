#include "instances/instance_dir_name.hpp"

#include <algorithm>
#include <cstdint>

#include "util/unicode.hpp"

namespace hadrel {
namespace {

// An ill-formed byte sequence (a negative value) does not stay.
bool stays(std::int32_t c) { return c == '-' || unicode::is_letter_or_number(c); }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

// The names Windows keeps for devices, whatever their case. An id holds no "." or space, so the
// bare name is the only form that can occur.
bool is_device_name(std::string_view id) {
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (equal_ignoring_ascii_case(id, device)) return true;
    for (std::string_view port : {"COM", "LPT"}) {
        if (id.size() < 4 || !equal_ignoring_ascii_case(id.substr(0, 3), port)) continue;
        const std::string_view number = id.substr(3);
        if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
        if (number == "\u00b9" || number == "\u00b2" || number == "\u00b3") return true;  // ¹ ² ³
    }
    return false;
}

}  // namespace

std::string instance_dir_name(std::string_view name) {
    std::string id;
    id.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const unicode::Decoded decoded = unicode::decode_next(name, i);
        if (stays(decoded.code_point))
            id.append(name.substr(i, decoded.end - i));
        else
            id += '_';
        i = decoded.end;
    }
    if (is_device_name(id)) id += '_';
    return id;
}

std::string default_loader() { return "vanilla"; }

}  // namespace hadrel
