#pragma once
// Whole-file reads and writes. Failures are "IO_ERROR" with the system's text and
// " (os error N)"; a folder where a file is expected is a failure, never an empty read.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.hpp"
#include "host/sync_observer.hpp"

namespace hadrel::host {

// Reads a regular file only, and never waits on the open: anything else under the name (a FIFO,
// a device, a socket) is "IO_ERROR" with not_regular_file_error().
Expected<std::string> read_file(const std::filesystem::path& path);

// Creates or replaces the file's whole content in place.
Expected<void> write_file(const std::filesystem::path& path, std::string_view bytes);

// Writes a temporary file beside the target ("<name>.<16 hex digits>.tmp"), syncs it and moves it
// durably over the target (move_durably), so the target holds either its old or its new content,
// never a partial one, and a write reported as done survives a power cut. The temporaries that
// earlier writes of the target left behind are removed first (remove_stale_temporaries).
Expected<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                                 SyncObserver* observer = nullptr);

// Moves a file or folder to `to` in the same file system, replacing a file there, and returns once
// the move survives a power cut: on Linux the folder that holds `to` is synced after the rename;
// on Windows the move writes through. The moved file's content is the caller's to sync first.
Expected<void> move_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                            SyncObserver* observer = nullptr);

// Moves a file or folder to `to` in the same file system, replacing a file there, with nothing
// synced (move_durably is the move that survives a power cut).
Expected<void> move_entry(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the entry and, for a folder, everything in it; a link is removed, never followed. A
// missing entry is no error.
Expected<void> remove_tree(const std::filesystem::path& path);

// Creates the folder and its missing parents.
Expected<void> create_dirs(const std::filesystem::path& path);

// Creates one folder whose parent exists; the system's own error when it cannot. An entry of that
// name already there (a folder or anything else) is an error equal to std::errc::file_exists.
std::error_code create_folder(const std::filesystem::path& path);

// Removes a file (never a folder); a missing file is an error.
Expected<void> remove_file(const std::filesystem::path& path);

// The size of the entry itself, as a folder listing reports it: a link is not followed.
Expected<std::uint64_t> entry_size(const std::filesystem::path& path);

}  // namespace hadrel::host
