#include "mods/mod_download_leftovers.hpp"

#include "app/data_layout.hpp"
#include "host/path_text.hpp"
#include "host/stale_temporaries.hpp"
#include "host/unique_file.hpp"
#include "instances/instance_list.hpp"

namespace hadrel {
namespace {

// Whether a partial file's target names a mod.
bool is_mod_target(const std::optional<std::filesystem::path>& target) {
    return target && has_jar_extension(host::path_to_utf8_lossy(*target));
}

}  // namespace

bool is_mod_download_part(const std::filesystem::path& file_name) {
    return is_mod_target(host::part_name_target(file_name)) ||
           is_mod_target(host::unique_name_target(file_name, host::kPartSuffix));
}

void remove_stale_mod_downloads(const std::filesystem::path& instance_folder) {
    host::remove_stale_files(instance_mods_folder(instance_folder), &is_mod_download_part);
}

}  // namespace hadrel
