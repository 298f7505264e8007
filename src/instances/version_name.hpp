#pragma once
// An instance's game version names the folder "versions/{version}" and the natives folder below
// the instance: it must be one plain file name, whatever the page or a version list sends.

#include <string_view>

#include "base/error.hpp"

namespace hadrel {

// "PARSE_ERROR" "Недопустимый идентификатор версии «{version}»" unless the version is a plain file
// name by Windows rules (no separators, no ":", not dots and blanks only, no control characters,
// no device name).
Expected<void> check_version_name(std::string_view version);

}  // namespace hadrel
