#pragma once
// Environment variables, read at the time of the call.

#include <filesystem>
#include <optional>
#include <string>

namespace hadrel::host {

// The value as UTF-8 text; none when the variable is unset or its value is not valid Unicode.
std::optional<std::string> env_text(const char* name);

// The value as the system holds it, for a value that names a folder; none when unset.
std::optional<std::filesystem::path> env_path(const char* name);

}  // namespace hadrel::host
