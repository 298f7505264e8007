#include "auth/nickname.hpp"

#include <cstdint>

#include <unicode/utf8.h>

#include "util/white_space.hpp"

namespace hadrel {
namespace {

// One decoded code point and where it ends; an ill-formed sequence decodes as a negative value,
// which is neither white space nor an allowed character.
struct CodePoint {
    UChar32 c;
    std::size_t end;
};

CodePoint next_code_point(std::string_view s, std::size_t at) {
    int32_t i = static_cast<int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    return {c, static_cast<std::size_t>(i)};
}

bool is_allowed(UChar32 c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

Expected<std::string> validate_nickname(std::string_view name) {
    const std::string_view trimmed = trim_white_space(name);
    std::size_t count = 0;
    bool all_allowed = true;
    for (std::size_t at = 0; at < trimmed.size();) {
        const CodePoint cp = next_code_point(trimmed, at);
        ++count;
        all_allowed = all_allowed && is_allowed(cp.c);
        at = cp.end;
    }
    if (count < 3 || count > 16)
        return std::unexpected(
            new_launcher_error(ErrorCode::invalid_nickname, "Ник должен содержать от 3 до 16 символов"));
    if (!all_allowed)
        return std::unexpected(
            new_launcher_error(ErrorCode::invalid_nickname, "Разрешены только латинские буквы, цифры, _ и -"));
    return std::string(trimmed);
}

}  // namespace hadrel
