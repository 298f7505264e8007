#pragma once

// errno as the error values the Linux host layer returns.

#include <system_error>

#include "base/error.hpp"

namespace hadrel::host {

inline std::error_code errno_code(int err) { return {err, std::generic_category()}; }

inline LauncherError errno_error(int err) { return launcher_error_from_io(errno_code(err)); }

}  // namespace hadrel::host
