#include "host/name_too_long.hpp"

namespace hadrel::host {

bool is_name_too_long(const std::error_code& ec, const std::filesystem::path&) {
    return ec == std::errc::filename_too_long;
}

}  // namespace hadrel::host
