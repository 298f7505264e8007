#include "host/path_list.hpp"

namespace hadrel::host {

std::vector<std::string> split_path_list(std::string_view value, const TargetPlatform& platform) {
    const bool quotes = platform.os_name == kWindows.os_name;
    std::vector<std::string> entries(1);
    bool quoted = false;
    for (const char c : value) {
        if (quotes && c == '"') {
            quoted = !quoted;
        } else if (c == platform.path_list_separator && !quoted) {
            entries.emplace_back();
        } else {
            entries.back() += c;
        }
    }
    return entries;
}

}  // namespace hadrel::host
