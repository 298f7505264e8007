#pragma once
// The texts an installer's processing steps are written in: arguments and output names with
// "{KEY}" values, "'…'" literals and "\" escapes, "[descriptor]" library files, and the
// Main-Class of a step's jar.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace hadrel {

// The values of one run of the steps, by key.
using InstallerValues = std::map<std::string, std::string>;

// "{KEY}" becomes the key's value, "'text'" the text inside the quotes, "\" takes the next
// character as it is; everything else stays. An unknown key, an unclosed "{" or "'" and a "\" at
// the end are "PARSE_ERROR" naming the text.
Expected<std::string> replace_installer_tokens(std::string_view text, const InstallerValues& values);

// The file of a library descriptor "g:a:v[:classifier][@ext]" under the libraries folder;
// "PARSE_ERROR" for a descriptor that names no file inside it.
Expected<std::filesystem::path> installer_library_path(std::string_view descriptor,
                                                       const std::filesystem::path& libraries_dir);

// An argument (also a key or value of `outputs`): wholly "[descriptor]" is that library's path,
// anything else goes through replace_installer_tokens.
Expected<std::string> resolve_installer_argument(std::string_view argument, const std::filesystem::path& libraries_dir,
                                                 const InstallerValues& values);

// The `Main-Class` of a jar manifest (its main section, continuation lines joined); none when it
// has none.
std::optional<std::string> manifest_main_class(std::string_view manifest);

}  // namespace hadrel
