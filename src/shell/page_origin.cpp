#include "shell/page_origin.hpp"

namespace hadrel::shell {

bool uri_has_origin(std::string_view uri, std::string_view origin) {
    if (!uri.starts_with(origin)) return false;
    const std::string_view rest = uri.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::optional<std::string_view> page_path(std::string_view uri, std::string_view origin) {
    if (!uri_has_origin(uri, origin)) return std::nullopt;
    std::string_view path = uri.substr(origin.size());
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty()) return std::string_view("/");
    return path;
}

}  // namespace hadrel::shell
