#pragma once
// How the system says that a name was too long for it.

#include <filesystem>
#include <system_error>

namespace hadrel::host {

// Whether `ec`, from making an entry in `folder`, means the system refused the new entry's name (or
// the path it makes) as too long. The name must otherwise be one the system accepts (no reserved
// character, no device name): Windows' C runtime reports an over-long name as a missing entry, so
// there, a missing entry in a folder that exists counts as this refusal.
bool is_name_too_long(const std::error_code& ec, const std::filesystem::path& folder);

}  // namespace hadrel::host
