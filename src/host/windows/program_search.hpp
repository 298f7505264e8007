#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace hadrel::host {

// The file that a ProcessSpec's program names: a bare name (no folder, no drive) from the absolute
// folders of PATH only, with ".exe" added when it has no extension; never from the current folder
// or the launcher's own folder. A relative path with a folder in it is taken from the current
// folder, an absolute path as it is.
std::expected<std::filesystem::path, std::error_code> resolve_program(const std::filesystem::path& program);

}  // namespace hadrel::host
