#include "instances/instance_list.hpp"

#include <limits>

#include "app/data_layout.hpp"
#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/path_text.hpp"
#include "instances/instance_record.hpp"

namespace hadrel {

bool has_jar_extension(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return file_name.substr(dot + 1) == "jar";
}

std::uint32_t count_mods(const std::filesystem::path& instance_folder) {
    auto listing = host::list_folder(instance_mods_folder(instance_folder));
    if (!listing) return 0;
    std::uint32_t count = 0;
    for (const auto& entry : listing->entries)
        if (has_jar_extension(host::path_to_utf8_lossy(entry.path().filename())) && count < std::numeric_limits<std::uint32_t>::max())
            ++count;
    return count;
}

Expected<std::vector<Instance>> list_instances(const AppHandle& app) {
    if (auto made = ensure_default_instance(app); !made) return std::unexpected(made.error());
    auto dir = instances_dir(app);
    if (!dir) return std::unexpected(dir.error());
    auto listing = host::list_folder(*dir);
    if (!listing) return std::unexpected(listing.error());
    if (listing->error) return std::unexpected(launcher_error_from_io(*listing->error));
    std::vector<Instance> instances;
    for (const auto& entry : listing->entries) {
        std::error_code ec;
        if (!entry.is_directory(ec)) continue;  // follows links: a link to a folder counts
        auto instance = read_instance_record(entry.path());
        if (!instance) continue;
        instance->modsCount = count_mods(entry.path());
        instances.push_back(std::move(*instance));
    }
    sort_instances_by_name(instances);
    return instances;
}

}  // namespace hadrel
