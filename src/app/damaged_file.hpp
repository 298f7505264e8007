#pragma once
// A data file that does not read ("auth.json", "settings.json") is never simply replaced: one bad
// byte would wipe what it held. It is first kept beside itself as "{name}.damaged", so the user
// (or support) can still recover its content.

#include <filesystem>
#include <string_view>

#include "app/app_handle.hpp"
#include "base/error.hpp"

namespace hadrel {

// Where the damaged copy of a file is kept: "{file}.damaged" beside it.
std::filesystem::path damaged_copy_path(const std::filesystem::path& file);

// Whether something other than a folder stands under the name (a file, a FIFO, a link): what a
// fresh write would replace. A folder is left where it is; the write then fails on it.
bool is_replaceable_entry(const std::filesystem::path& file);

// Moves the file to its damaged copy, replacing an earlier copy, and logs one WARN line naming the
// copy from `source`. "IO_ERROR" when it cannot be moved: the caller then must not replace it.
Expected<void> keep_damaged_copy(const AppHandle& app, const std::filesystem::path& file, std::string_view source);

}  // namespace hadrel
