#pragma once
// A folder's entries in the order the file system yields them, and whether the listing broke off.
// Failures carry the system's own code (on Windows its error number, not a C runtime's errno).

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "base/error.hpp"

namespace hadrel::host {

struct FolderListing {
    std::vector<std::filesystem::directory_entry> entries;
    // Set when the listing reported an error after the entries above; nothing follows it.
    std::optional<std::error_code> error;
};

// "IO_ERROR" when the folder cannot be opened for listing.
Expected<FolderListing> list_folder(const std::filesystem::path& folder);

}  // namespace hadrel::host
