#pragma once
// Record fields become file paths: a version `id`, an asset index `id`, a library artifact `path`,
// a Maven `name`, an asset `hash`. These helpers read such texts by Windows path rules on every
// build (Linux would take "C:\a" or "..\x" as one harmless-looking name) and say whether a text
// may be used as a file name or as a path below a folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hadrel {

enum class PathPrefix {
    none,
    drive,     // "C:"
    unc,       // "\\server\share" (either separator)
    verbatim,  // "\\?\..." (including "\\?\C:" and "\\?\UNC\server\share")
    device,    // "\\.\COM1"
};

// A path text taken apart by Windows rules: "/" and "\" both separate; a leading prefix is no
// component; empty and "." components are dropped, ".." and every other component kept as written.
struct WindowsPath {
    PathPrefix prefix = PathPrefix::none;
    bool rooted = false;  // a separator follows the prefix (UNC, verbatim and device paths always)
    std::vector<std::string> components;

    friend bool operator==(const WindowsPath&, const WindowsPath&) = default;
};

WindowsPath parse_windows_path(std::string_view text);

// Whether Windows takes the name for a device: CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9, COM¹-COM³
// and LPT¹-LPT³, in any letter case, alone or followed by a dot and anything ("nul.txt",
// "COM¹.jar"); blanks before that dot do not count ("con .txt").
bool is_windows_device_name(std::string_view name);

// One file-name component that stays inside any folder it is joined to: not empty, no "/", "\",
// ":", NUL or other control character, not made of dots and blanks alone ("." and ".." included:
// Windows trims trailing dots and blanks, so "..." or ".. " could act as a parent), and not a
// Windows device name.
bool is_plain_file_name(std::string_view name);

// A plain file name that every system stores as written: besides, no trailing dot or blank, which
// Windows drops ("x.jar." would be written as "x.jar").
bool is_portable_file_name(std::string_view name);

// The file name that an untrusted name (an archive entry's, a file name sent from outside) stands
// for: its last component read as a Windows path ("/" and "\" both separate; a drive or share
// prefix, empty and "." components are no components), when that is a plain file name. None when
// there is no component ("", "C:", "a/..") or the last one is not plain ("lib/CON.dll" would open
// a device on Windows, "a/b:stream.dll" an alternate data stream).
std::optional<std::string> last_plain_component(std::string_view name);

// A relative path that cannot leave the folder it is joined to (a record's library path, a JDK
// archive entry's name, a folder a launch argument names): no root, no drive or other prefix,
// no ":" anywhere (drive-relative "C:x" and alternate data streams "file:stream"), no ".."
// component, and at least one component; every component other than "." must be a plain file name.
bool is_safe_relative_path(std::string_view path);

// `base` joined with the components of a safe relative path ("." components skipped); nullopt
// when the path is not safe.
std::optional<std::filesystem::path> join_safe_relative(const std::filesystem::path& base, std::string_view relative);

// The part of a whole path text that lies below a folder's text: `path` must be `folder`, a
// separator and a safe relative path (is_safe_relative_path). Both texts are compared byte for
// byte as written (no letter case folded, no link followed): a path that names the folder another
// way is not below it. None for a relative path, one elsewhere, and one that climbs out through
// "..".
std::optional<std::string_view> relative_below(std::string_view folder, std::string_view path);

}  // namespace hadrel
