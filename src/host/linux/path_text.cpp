#include "host/path_text.hpp"

#include <cstdint>

#include <unicode/utf8.h>

#include "json/utf8.hpp"

namespace hadrel::host {

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto size = static_cast<std::int32_t>(bytes.size());
    std::string out;
    out.reserve(bytes.size());
    for (std::int32_t i = 0; i < size;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, size, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    return out;
}

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
    if (!json::is_valid_utf8(path.native())) return std::nullopt;
    return path.native();
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace hadrel::host
