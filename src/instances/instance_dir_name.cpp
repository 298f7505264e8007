#include "instances/instance_dir_name.hpp"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace hadrel {
namespace {

bool stays(UChar32 c) {
    if (c < 0) return false;  // an ill-formed byte sequence
    if (c == '-' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    switch (u_charType(c)) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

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
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto size = static_cast<int32_t>(name.size());
    std::string id;
    id.reserve(name.size());
    for (int32_t i = 0; i < size;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, size, c);
        if (stays(c))
            id.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        else
            id += '_';
    }
    if (is_device_name(id)) id += '_';
    return id;
}

std::string default_loader() { return "vanilla"; }

}  // namespace hadrel
