#pragma once
// A folder's names made durable: an entry made, renamed, linked or removed in a folder is part of
// the folder's own data, which fsync of the file does not write.

#include <filesystem>

#include "base/error.hpp"
#include "host/sync_observer.hpp"

namespace hadrel::host {

// fsync of the folder ("" is the current one); "IO_ERROR" with the system's text.
Expected<void> sync_folder(const std::filesystem::path& folder, SyncObserver* observer = nullptr);

}  // namespace hadrel::host
