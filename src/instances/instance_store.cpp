#include "instances/instance_store.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "app/data_layout.hpp"
#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/path_text.hpp"
#include "host/stale_temporaries.hpp"
#include "instances/instance_record.hpp"

namespace hadrel {
namespace {

constexpr std::string_view kDefaultFolder = "Hadrel Survival";

LauncherError not_found(std::string_view id) {
    return new_launcher_error(ErrorCode::instance_not_found, fmt::format("Профиль {} не найден", id));
}

}  // namespace

std::string serialize_instance(const Instance& instance) { return json::write_compact(instance); }

std::string instance_to_pretty_json(const Instance& instance) { return json::write_pretty(instance); }

json::Result<Instance> deserialize_instance(std::string_view bytes) { return json::read_document<Instance>(bytes); }

Expected<std::filesystem::path> instances_dir(const AppHandle& app) {
    auto layout = data_layout(app);
    if (!layout) return std::unexpected(layout.error());
    std::filesystem::path dir = layout->instances();
    if (auto made = host::create_dirs(dir); !made) return std::unexpected(made.error());
    return dir;
}

Expected<void> InstanceStore::write_record(const std::filesystem::path& folder, const Instance& instance) {
    return host::write_file_atomic(folder / kInstanceFileName, instance_to_pretty_json(instance));
}

void InstanceStore::remove_stale_temporaries(const std::filesystem::path& folder) {
    host::remove_stale_temporaries(folder / kInstanceFileName);
}

Expected<std::filesystem::path> load_instance(const AppHandle& app, std::string_view id) {
    auto dir = instances_dir(app);
    if (!dir) return std::unexpected(dir.error());
    auto listing = host::list_folder(*dir);
    if (!listing) return std::unexpected(listing.error());
    for (const auto& entry : listing->entries) {
        auto bytes = host::read_file(entry.path() / kInstanceFileName);
        if (!bytes) continue;
        auto instance = deserialize_instance(*bytes);
        if (instance && instance->id == id) return entry.path();
    }
    if (listing->error) return std::unexpected(launcher_error_from_io(*listing->error));
    return std::unexpected(not_found(id));
}

Expected<void> ensure_default_instance(const AppHandle& app) {
    auto dir = instances_dir(app);
    if (!dir) return std::unexpected(dir.error());
    auto listing = host::list_folder(*dir);
    if (!listing) return std::unexpected(listing.error());
    // Any entry at all, even a plain file or one the listing could not read, means the user has
    // been here: the default is made only on a truly empty folder.
    if (!listing->entries.empty() || listing->error) return {};
    const std::filesystem::path folder = *dir / kDefaultFolder;
    const Instance instance{"hadrel-survival", std::string(kDefaultFolder), "1.21.1", "vanilla", 0, std::nullopt,
                            path_text(folder)};
    return InstanceStore::make_instance(folder, instance);
}

void sort_instances_by_name(std::vector<Instance>& instances) {
    // std::string compares its bytes as unsigned values.
    std::stable_sort(instances.begin(), instances.end(),
                     [](const Instance& a, const Instance& b) { return a.name < b.name; });
}

Expected<Instance> InstanceStore::update(const std::filesystem::path& folder, const RecordChange& change,
                                         const std::optional<Instance>& if_unreadable) {
    return update_locked(folder, change, if_unreadable, [] { return Expected<void>{}; });
}

Expected<Instance> InstanceStore::update(const std::filesystem::path& folder, const RecordChange& change,
                                         const AfterWrite& after_write) {
    return update_locked(folder, change, std::nullopt, after_write);
}

Expected<Instance> InstanceStore::changed_record(const std::filesystem::path& folder, const RecordChange& change,
                                                 const std::optional<Instance>& if_unreadable) {
    auto record = read_instance_record(folder);
    if (!record && if_unreadable) record = *if_unreadable;
    if (!record) return std::unexpected(record.error());
    if (auto changed = change(*record); !changed) return std::unexpected(changed.error());
    return record;
}

Expected<Instance> InstanceStore::update_locked(const std::filesystem::path& folder, const RecordChange& change,
                                                const std::optional<Instance>& if_unreadable,
                                                const AfterWrite& after_write) {
    const auto held = folders_.lock(folder);
    auto record = changed_record(folder, change, if_unreadable);
    if (!record) return record;
    if (auto written = write_record(folder, *record); !written) return std::unexpected(written.error());
    if (auto after = after_write(); !after) return std::unexpected(after.error());
    return record;
}

Expected<Instance> InstanceStore::update_with_files(const std::filesystem::path& folder, const RecordChange& change,
                                                    std::vector<host::FileReplacement> files) {
    const auto held = folders_.lock(folder);
    auto record = changed_record(folder, change, std::nullopt);
    if (!record) return record;
    files.push_back({folder / kInstanceFileName, instance_to_pretty_json(*record)});
    if (auto written = host::replace_together(files); !written) return std::unexpected(written.error());
    return record;
}

Expected<Instance> InstanceStore::update(const AppHandle& app, std::string_view id, const RecordChange& change) {
    auto folder = load_instance(app, id);
    if (!folder) return std::unexpected(folder.error());
    return update(*folder, change);
}

}  // namespace hadrel
