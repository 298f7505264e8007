#pragma once
// Unpacks the natives archives of a version into one flat folder: every file of every archive
// lands directly in it under the last component of its entry name. And the folders inside it that
// the game's JVM arguments name: newer records point the library path and the native work folders
// of the game's libraries at subfolders of the natives folder ("-Djava.library.path=
// ${natives_directory}/java", ".../jna", ".../lwjgl", ".../netty"), which the game expects to find.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace hadrel {

// The last component of an archive entry name read by Windows rules (last_plain_component); none
// for a folder entry (ending in a separator), an empty name or one whose last component is not a
// plain file name ("a/..", "lib/CON.dll", "a/b:stream.dll"): such an entry is skipped. "."
// components and a drive or other prefix are no components: "a/." gives "a", "C:lib.dll" gives
// "lib.dll".
std::optional<std::string> native_file_name(std::string_view entry_name);

// Each archive in order, each entry by its position: files are written (replacing any file of the
// name), folders skipped. "IO_ERROR" when an archive cannot be read or a file cannot be written
// (a damaged entry included), "UNZIP_ERROR" when an archive or an entry cannot be opened. The
// first failure ends the work; files already written stay.
Expected<void> extract_natives(std::span<const std::filesystem::path> archives,
                               const std::filesystem::path& natives_dir);

// Each folder below `natives_dir` that a "-D{name}={value}" argument names, once, in argument
// order: a value below the folder's text as relative_below (util/safe_path.hpp) reads it. The
// natives folder itself, values elsewhere and values that would leave it (a ".." component, a
// drive, a second separator after the folder) are not listed.
std::vector<std::filesystem::path> native_subfolders(std::span<const std::string> jvm_args,
                                                     const std::filesystem::path& natives_dir);

// Creates them (with missing parents); the first failure is "IO_ERROR".
Expected<void> create_native_subfolders(std::span<const std::string> jvm_args,
                                        const std::filesystem::path& natives_dir);

}  // namespace hadrel
