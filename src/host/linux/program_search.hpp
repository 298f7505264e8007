#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace hadrel::host {

// The file that a ProcessSpec's program names: a bare name from the absolute folders of PATH
// (the system's default list when PATH is unset; empty and relative entries, which would mean the
// current folder, are skipped), a relative path with a folder in it from the current folder, an
// absolute path as it is. ENOENT when no folder holds the name, EACCES when only files that may
// not be run do.
std::expected<std::filesystem::path, std::error_code> resolve_program(const std::filesystem::path& program);

}  // namespace hadrel::host
