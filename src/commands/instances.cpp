// list_instances, create_instance and update_instance_version.

#include <filesystem>
#include <mutex>
#include <system_error>

#include "commands/command_table.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "instances/instance_dir_name.hpp"
#include "instances/instance_folder_claim.hpp"
#include "instances/instance_list.hpp"
#include "instances/instance_record.hpp"
#include "instances/instance_store.hpp"
#include "instances/version_name.hpp"

namespace hadrel::commands {
namespace {

// The subfolders and the record of a folder just claimed.
Expected<void> fill_instance_folder(const std::filesystem::path& folder, const Instance& instance) {
    for (const char* sub : {"mods", "saves", "config"})
        if (auto made = host::create_dirs(folder / sub); !made) return made;
    return write_instance_file(folder, instance);
}

Expected<Instance> create(const AppHandle& app, AppState& state, const std::string& name, const std::string& version) {
    if (auto named = check_version_name(version); !named) return std::unexpected(named.error());
    const std::string wanted = instance_dir_name(name);
    if (wanted.empty()) return std::unexpected(new_launcher_error(ErrorCode::invalid_name, "Имя профиля пустое"));
    auto dir = instances_dir(app);
    if (!dir) return std::unexpected(dir.error());
    // Held until the record is written, so the ids the next creation reads include this one.
    const std::lock_guard creating(state.instance_creation);
    auto id = claim_instance_folder(*dir, wanted);
    if (!id) return std::unexpected(id.error());
    const std::filesystem::path folder = *dir / host::path_from_utf8(*id);
    Instance instance{*id, name, version, default_loader(), 0, std::nullopt, path_text(folder)};
    if (auto made = fill_instance_folder(folder, instance); !made) {
        // The folder was made by this call and holds nothing of the user's: it goes, so the name
        // stays free and no folder without a record is left where the list never shows it.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return std::unexpected(made.error());
    }
    return instance;
}

Expected<Instance> update_version(const AppHandle& app, AppState& state, std::string_view id,
                                  const std::string& version) {
    if (auto named = check_version_name(version); !named) return std::unexpected(named.error());
    auto folder = load_instance(app, id);
    if (!folder) return std::unexpected(folder.error());
    const auto held = state.instance_folders.lock(*folder);
    auto instance = read_instance_record(*folder);
    if (!instance) return std::unexpected(instance.error());
    instance->version = version;
    if (auto written = write_instance_file(*folder, *instance); !written) return std::unexpected(written.error());
    return std::move(*instance);
}

Answer list_instances_command(CommandContext& ctx) { return answer(list_instances(ctx.app)); }

Answer create_instance_command(CommandContext& ctx) {
    HADREL_ARG(name, std::string, ctx, "name");
    HADREL_ARG(version, std::string, ctx, "version");
    return answer(create(ctx.app, ctx.state, name, version));
}

Answer update_instance_version_command(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    HADREL_ARG(version, std::string, ctx, "version");
    return answer(update_version(ctx.app, ctx.state, instance_id, version));
}

}  // namespace

void add_instance_commands(CommandTable& table) {
    table.set("list_instances", &list_instances_command);
    table.set("create_instance", &create_instance_command);
    table.set("update_instance_version", &update_instance_version_command);
}

}  // namespace hadrel::commands
