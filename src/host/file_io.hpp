#pragma once
// Whole-file reads and writes. Failures are "IO_ERROR" with the system's text and
// " (os error N)"; a folder where a file is expected is a failure, never an empty read.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace hadrel::host {

// Reads a regular file only, and never waits on the open: anything else under the name (a FIFO,
// a device, a socket) is "IO_ERROR" with not_regular_file_error().
Expected<std::string> read_file(const std::filesystem::path& path);

// Creates or replaces the file's whole content in place.
Expected<void> write_file(const std::filesystem::path& path, std::string_view bytes);

// Writes a temporary file beside the target, flushes it and moves it over the target, so the
// target holds either its old or its new content, never a partial one.
Expected<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Creates the folder and its missing parents.
Expected<void> create_dirs(const std::filesystem::path& path);

// Removes a file (never a folder); a missing file is an error.
Expected<void> remove_file(const std::filesystem::path& path);

// The size of the entry itself, as a folder listing reports it: a link is not followed.
Expected<std::uint64_t> entry_size(const std::filesystem::path& path);

}  // namespace hadrel::host
