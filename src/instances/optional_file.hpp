#pragma once
// The records an instance folder may or may not hold (a loader's profile, its install record, its
// metadata), all read by one rule.

#include <filesystem>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace hadrel {

// The file's text; none only when no entry has that name. Whatever else keeps the text from being
// read (a link to nothing, a folder in the way, a read that fails) is "IO_ERROR", and so is text
// that is not UTF-8.
Expected<std::optional<std::string>> read_optional_file(const std::filesystem::path& file);

}  // namespace hadrel
