#include "java/jdk_entry_path.hpp"

#include "util/safe_path.hpp"

namespace hadrel {

std::vector<std::string> jdk_entry_segments(std::string_view name) {
    std::vector<std::string> segments;
    if (!last_plain_component(name)) return segments;
    std::size_t at = 0;
    while (at <= name.size()) {
        std::size_t end = name.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(at, end - at);
        if (!segment.empty() && segment != "." && segment != ".." && segment.find(':') == std::string_view::npos)
            segments.emplace_back(segment);
        at = end + 1;
    }
    return segments;
}

}  // namespace hadrel
