#include "host/name_too_long.hpp"

#include <windows.h>

namespace hadrel::host {

bool is_name_too_long(const std::error_code& ec, const std::filesystem::path& folder) {
    if (ec == std::errc::filename_too_long) return true;
    if (ec == std::error_code(static_cast<int>(ERROR_FILENAME_EXCED_RANGE), std::system_category())) return true;
    std::error_code ignored;
    return ec == std::errc::no_such_file_or_directory && std::filesystem::is_directory(folder, ignored);
}

}  // namespace hadrel::host
