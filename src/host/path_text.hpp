#pragma once
// Paths as our UTF-8 text and back, whatever the system's own form of a path is.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hadrel::host {

// The path as UTF-8; parts that are not valid Unicode become U+FFFD.
std::string path_to_utf8_lossy(const std::filesystem::path& path);
// The path as UTF-8; none when some part is not valid Unicode.
std::optional<std::string> path_to_utf8(const std::filesystem::path& path);
// A path from UTF-8 text.
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace hadrel::host

namespace hadrel {

// A path as UTF-8 text; bytes that are not UTF-8 become U+FFFD.
inline std::string path_text(const std::filesystem::path& path) { return host::path_to_utf8_lossy(path); }

}  // namespace hadrel
