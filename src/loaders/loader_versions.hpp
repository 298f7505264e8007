#pragma once
// Which loader version an install takes: from the Fabric metadata service's loader list, or from a
// Maven repository's "maven-metadata.xml" (Forge, NeoForge).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "json/value.hpp"

namespace hadrel {

// The loader version of the first entry whose "loader" → "stable" is true, else of the first entry.
// "NO_LOADER" for an empty list, "PARSE_ERROR" when the chosen entry's "loader" → "version" is
// not a string.
Expected<std::string> choose_fabric_loader_version(const std::vector<json::Value>& entries);

// The newest "<version>" entry that starts with the prefix and holds none of "beta", "alpha",
// "snapshot" (case-sensitive). The repositories list their versions oldest first, but the order of
// the document plays no part: newest is the highest by compare_build_numbers of what follows the
// prefix, and of equals the first in the document. The text is not parsed as XML: an entry runs
// to its "</version>", or to the end of the text when it has none.
std::optional<std::string> find_maven_version(std::string_view metadata, std::string_view prefix);

// Orders two build numbers by their runs of digits, compared as numbers one after another
// ("52.1.16" after "52.1.9", "14.23.5.2860" after "14.23.5.2859"); all runs equal, the one with
// more runs is higher, and text between runs plays no part. Negative, zero or positive.
int compare_build_numbers(std::string_view a, std::string_view b);

// NeoForge numbers its builds after the game version. For the "1." releases without the leading
// "1.": "1.21.1" → "21.1.", "1.21" → "21.0.". For the others with it, the minor given as ".0"
// when the version has two parts: "26.2" → "26.2.0.", "26.1.1" → "26.1.1.", "24w14a" → "24w14a.".
std::string neoforge_version_prefix(std::string_view game_version);

}  // namespace hadrel
