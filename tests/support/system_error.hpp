#pragma once
// A failure as this system reports it: an errno value on Linux, a system error code on Windows.
// Tests name both and compare with what the code under test got from the system.

#include <string>
#include <system_error>

#include "base/error.hpp"

namespace hadrel::testing {

inline std::error_code system_error_code([[maybe_unused]] std::errc posix, [[maybe_unused]] unsigned long windows) {
#ifdef _WIN32
    return {static_cast<int>(windows), std::system_category()};
#else
    return {static_cast<int>(posix), std::system_category()};
#endif
}

// The text users see for it: the system's message and " (os error N)".
inline std::string system_error_text(std::errc posix, unsigned long windows) {
    return io_error_text(system_error_code(posix, windows));
}

// Windows' codes (winerror.h), named here so the Linux build needs no Windows header.
inline constexpr unsigned long kWinFileNotFound = 2;
inline constexpr unsigned long kWinPathNotFound = 3;
inline constexpr unsigned long kWinAccessDenied = 5;
inline constexpr unsigned long kWinSharingViolation = 32;  // a file open without the sharing asked for
inline constexpr unsigned long kWinInvalidName = 123;  // Wine's answer for a file listed as a folder
inline constexpr unsigned long kWinAlreadyExists = 183;
inline constexpr unsigned long kWinBadExeFormat = 193;
inline constexpr unsigned long kWinNoData = 232;  // a write to a pipe whose reader is gone
inline constexpr unsigned long kWinDirectory = 267;

}  // namespace hadrel::testing
