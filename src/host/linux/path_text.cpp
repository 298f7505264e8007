#include "host/path_text.hpp"

#include "util/utf8.hpp"

namespace hadrel::host {

std::string path_to_utf8_lossy(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
    if (!is_valid_utf8(path.native())) return std::nullopt;
    return path.native();
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace hadrel::host
