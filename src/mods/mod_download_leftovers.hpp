#pragma once
// The partial files of mod downloads that were killed in the middle: "<mod>.jar.part" (or, when
// something else held that name, "<mod>.jar.<16 hex digits>.part") in an instance's "mods" folder.
// Nothing else would remove one until that mod is installed again.

#include <filesystem>

namespace hadrel {

// Whether the file name is one a mod download gives its partial file (host::part_path_for, or
// host::create_unique_beside with host::kPartSuffix, of a "*.jar").
bool is_mod_download_part(const std::filesystem::path& file_name);

// Removes the partial files of mod downloads in the instance's "mods" folder that no download of
// this program can still be using (host::remove_stale_files). Every failure is ignored.
void remove_stale_mod_downloads(const std::filesystem::path& instance_folder);

}  // namespace hadrel
