#include "auth/nickname.hpp"

#include <cstdint>

#include "util/unicode.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

// An ill-formed sequence decodes as a negative value, which is not an allowed character.
bool is_allowed(std::int32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

Expected<std::string> validate_nickname(std::string_view name) {
    const std::string_view trimmed = trim_white_space(name);
    std::size_t count = 0;
    bool all_allowed = true;
    for (std::size_t at = 0; at < trimmed.size();) {
        const unicode::Decoded decoded = unicode::decode_next(trimmed, at);
        ++count;
        all_allowed = all_allowed && is_allowed(decoded.code_point);
        at = decoded.end;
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
