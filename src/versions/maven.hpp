#pragma once
// Where a library without a download entry lives in its Maven repository.

#include <optional>

#include "versions/record_parts.hpp"

namespace hadrel {

// The artifact of a library that names only its repository `url`: the Maven path of its
// `group:artifact:version[:classifier]` name (forward slashes), the url without its trailing
// slashes joined with that path, the library's `sha1` (empty when absent: the repository's
// digest must then be fetched) and `size` (0 when absent). None without a `url` or with fewer
// than three name parts.
std::optional<DownloadArtifact> library_from_maven(const Library& library);

}  // namespace hadrel
