// list_instances, create_instance and update_instance_version.

#include <filesystem>

#include <fmt/format.h>

#include "commands/command_table.hpp"
#include "host/file_io.hpp"
#include "instances/instance_dir_name.hpp"
#include "instances/instance_list.hpp"
#include "instances/instance_store.hpp"
#include "instances/version_name.hpp"

namespace hadrel::commands {
namespace {

// The folder id for a new instance: the id itself, or the first of "{id}-2", "{id}-3", ... whose
// folder holds no readable "instance.json". Reusing an occupied folder would replace another
// instance's record (its name, version, loader, last play) while its files stayed behind.
std::string free_instance_id(const std::filesystem::path& instances, const std::string& id) {
    auto occupied = [&](const std::string& candidate) {
        return host::read_file(instances / candidate / kInstanceFileName).has_value();
    };
    if (!occupied(id)) return id;
    for (unsigned n = 2;; ++n)
        if (std::string candidate = fmt::format("{}-{}", id, n); !occupied(candidate)) return candidate;
}

Expected<Instance> create(const AppHandle& app, const std::string& name, const std::string& version) {
    if (auto named = check_version_name(version); !named) return std::unexpected(named.error());
    const std::string wanted = instance_dir_name(name);
    if (wanted.empty()) return std::unexpected(new_launcher_error(ErrorCode::invalid_name, "Имя профиля пустое"));
    auto dir = instances_dir(app);
    if (!dir) return std::unexpected(dir.error());
    const std::string id = free_instance_id(*dir, wanted);
    const std::filesystem::path folder = *dir / id;
    for (const char* sub : {"mods", "saves", "config"})
        if (auto made = host::create_dirs(folder / sub); !made) return std::unexpected(made.error());
    Instance instance{id, name, version, default_loader(), 0, std::nullopt, path_text(folder)};
    if (auto written = write_instance_file(folder, instance); !written) return std::unexpected(written.error());
    return instance;
}

Expected<Instance> update_version(const AppHandle& app, std::string_view id, const std::string& version) {
    if (auto named = check_version_name(version); !named) return std::unexpected(named.error());
    auto folder = load_instance(app, id);
    if (!folder) return std::unexpected(folder.error());
    auto bytes = host::read_file(*folder / kInstanceFileName);
    if (!bytes) return std::unexpected(bytes.error());
    auto instance = deserialize_instance(*bytes);
    if (!instance) return std::unexpected(launcher_error_from_json(instance.error()));
    instance->version = version;
    if (auto written = write_instance_file(*folder, *instance); !written) return std::unexpected(written.error());
    return std::move(*instance);
}

template <class T>
Answer answer(const Expected<T>& result) {
    if (!result) return fail(result.error());
    return json_answer(*result);
}

Answer list_instances_command(CommandContext& ctx) { return answer(list_instances(ctx.app)); }

Answer create_instance_command(CommandContext& ctx) {
    HADREL_ARG(name, std::string, ctx, "name");
    HADREL_ARG(version, std::string, ctx, "version");
    return answer(create(ctx.app, name, version));
}

Answer update_instance_version_command(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    HADREL_ARG(version, std::string, ctx, "version");
    return answer(update_version(ctx.app, instance_id, version));
}

}  // namespace

void add_instance_commands(CommandTable& table) {
    table.set("list_instances", &list_instances_command);
    table.set("create_instance", &create_instance_command);
    table.set("update_instance_version", &update_instance_version_command);
}

}  // namespace hadrel::commands
