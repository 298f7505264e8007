#pragma once
// Which loader version an install takes: from the Fabric metadata service's loader list, or from a
// Maven repository's "maven-metadata.xml" (Forge, NeoForge).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "json/value.hpp"

namespace hadrel {

// The loader version of the first entry whose "loader" → "stable" is true, else of the first entry.
// "NO_LOADER" for an empty list, "PARSE_ERROR" when the chosen entry's "loader" → "version" is
// not a string.
Expected<std::string> choose_fabric_loader_version(const std::vector<json::Value>& entries);

// The first "<version>" entry, in document order, that starts with the prefix and holds none of
// "beta", "alpha", "snapshot" (case-sensitive). The text is not parsed as XML: an entry runs to
// its "</version>", or to the end of the text when it has none.
std::optional<std::string> find_maven_version(std::string_view metadata, std::string_view prefix);

// NeoForge numbers its versions after the game version without the leading "1.":
// "1.21.1" → "21.1.", "1.21" → "21.0.", "24w14a" → "24w14a.".
std::string neoforge_version_prefix(std::string_view game_version);

}  // namespace hadrel
