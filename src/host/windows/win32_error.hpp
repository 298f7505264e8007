#pragma once

// The system's error codes as the error values the Windows host layer returns.

#include <windows.h>

#include <system_error>

#include "base/error.hpp"

namespace hadrel::host {

inline std::error_code win32_error(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

inline std::error_code last_error_code() { return win32_error(::GetLastError()); }

inline LauncherError last_error() { return launcher_error_from_io(last_error_code()); }

}  // namespace hadrel::host
