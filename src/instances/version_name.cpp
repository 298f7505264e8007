#include "instances/version_name.hpp"

#include <fmt/format.h>

#include "util/safe_path.hpp"

namespace hadrel {

Expected<void> check_version_name(std::string_view version) {
    if (!is_plain_file_name(version))
        return std::unexpected(
            new_launcher_error(ErrorCode::parse_error, fmt::format("Недопустимый идентификатор версии «{}»", version)));
    return {};
}

}  // namespace hadrel
