#pragma once
// Unpacks the natives archives of a version into one flat folder: every file of every archive
// lands directly in it under the last component of its entry name.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace hadrel {

// The last component of an archive entry name read by Windows rules ("/" and "\" both separate);
// none for a folder entry (ending in a separator), an empty name or one whose last component is
// "..". "." components and a drive or other prefix are no components: "a/." gives "a",
// "C:lib.dll" gives "lib.dll".
std::optional<std::string> native_file_name(std::string_view entry_name);

// Each archive in order, each entry by its position: files are written (replacing any file of the
// name), folders skipped. "IO_ERROR" when an archive cannot be read or a file cannot be written
// (a damaged entry included), "UNZIP_ERROR" when an archive or an entry cannot be opened. The
// first failure ends the work; files already written stay.
Expected<void> extract_natives(std::span<const std::filesystem::path> archives,
                               const std::filesystem::path& natives_dir);

}  // namespace hadrel
