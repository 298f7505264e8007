#pragma once
// Where a library without a download entry lives in its Maven repository.

#include <optional>
#include <string>
#include <string_view>

#include "versions/record_parts.hpp"

namespace hadrel {

// The path of a Maven descriptor "group:artifact:version[:classifier][@extension]" inside a
// repository, with forward slashes: "g/r/o/u/p/artifact/version/artifact-version[-classifier].ext",
// the extension "jar" unless one is given. None with fewer than three name parts.
std::optional<std::string> maven_path(std::string_view descriptor);

// The artifact of a library that names only its repository `url`: the Maven path of its
// `group:artifact:version[:classifier][@extension]` name (forward slashes), the url without its trailing
// slashes joined with that path, the library's `sha1` (empty when absent: the repository's
// digest must then be fetched) and `size` (0 when absent). None without a `url` or with fewer
// than three name parts.
std::optional<DownloadArtifact> library_from_maven(const Library& library);

}  // namespace hadrel
