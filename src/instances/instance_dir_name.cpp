#include "instances/instance_dir_name.hpp"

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
    return id;
}

std::string default_loader() { return "vanilla"; }

}  // namespace hadrel
