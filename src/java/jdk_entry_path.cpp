#include "java/jdk_entry_path.hpp"

#include "util/safe_path.hpp"

namespace hadrel {

std::vector<std::string> jdk_entry_segments(std::string_view name) {
    if (!is_safe_relative_path(name)) return {};
    return parse_windows_path(name).components;
}

}  // namespace hadrel
