#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace hadrel {

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// The SHA-256 of the whole file, read piece by piece (memory does not grow with the file).
// "IO_ERROR" with the system's text when the file cannot be read.
Expected<std::string> file_sha256_hex(const std::filesystem::path& path);

}  // namespace hadrel
