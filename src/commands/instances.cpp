// list_instances, create_instance and update_instance_version.

#include "commands/command_table.hpp"
#include "instances/instance_list.hpp"
#include "instances/instance_store.hpp"
#include "instances/version_name.hpp"

namespace hadrel::commands {
namespace {

Expected<Instance> update_version(const AppHandle& app, AppState& state, std::string_view id,
                                  const std::string& version) {
    if (auto named = check_version_name(version); !named) return std::unexpected(named.error());
    return state.instances.update(app, id, [&](Instance& instance) -> Expected<void> {
        instance.version = version;
        return {};
    });
}

Answer list_instances_command(CommandContext& ctx) { return answer(list_instances(ctx.app)); }

Answer create_instance_command(CommandContext& ctx) {
    HADREL_ARG(name, std::string, ctx, "name");
    HADREL_ARG(version, std::string, ctx, "version");
    return answer(ctx.state.instances.create(ctx.app, name, version));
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
