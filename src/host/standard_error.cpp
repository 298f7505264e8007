#include <cstring>

#include "host/standard_streams.hpp"

namespace hadrel::host {

bool write_error_line(std::string_view text) noexcept {
    // One write where the line fits, so that lines of other threads do not cut into it.
    char line[1024];
    if (text.size() < sizeof line) {
        std::memcpy(line, text.data(), text.size());
        line[text.size()] = '\n';
        return write_error_bytes(std::string_view(line, text.size() + 1));
    }
    return write_error_bytes(text) && write_error_bytes("\n");
}

}  // namespace hadrel::host
