// InstanceStore::create: a new instance in a folder of its own.

#include <system_error>

#include "app/data_layout.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "instances/instance_dir_name.hpp"
#include "instances/instance_folder_claim.hpp"
#include "instances/instance_store.hpp"
#include "instances/version_name.hpp"

namespace hadrel {

Expected<void> InstanceStore::make_instance(const std::filesystem::path& folder, const Instance& instance) {
    for (const auto& own : instance_own_folders(folder))
        if (auto made = host::create_dirs(own); !made) return made;
    return write_record(folder, instance);
}

Expected<Instance> InstanceStore::create(const AppHandle& app, const std::string& name, const std::string& version) {
    if (auto named = check_version_name(version); !named) return std::unexpected(named.error());
    const std::string wanted = instance_dir_name(name);
    if (wanted.empty()) return std::unexpected(new_launcher_error(ErrorCode::invalid_name, "Имя профиля пустое"));
    auto dir = instances_dir(app);
    if (!dir) return std::unexpected(dir.error());
    // Held until the record is written, so the ids the next creation reads include this one.
    const std::lock_guard creating(creation_);
    auto id = claim_instance_folder(*dir, wanted);
    if (!id) return std::unexpected(id.error());
    const std::filesystem::path folder = *dir / host::path_from_utf8(*id);
    Instance instance{*id, name, version, default_loader(), 0, std::nullopt, path_text(folder)};
    if (auto made = make_instance(folder, instance); !made) {
        // The folder was made by this call and holds nothing of the user's: it goes, so the name
        // stays free and no folder without a record is left where the list never shows it.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return std::unexpected(made.error());
    }
    return instance;
}

}  // namespace hadrel
