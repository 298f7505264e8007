// get_modloader, install_modloader and uninstall_modloader.

#include "app/data_layout.hpp"
#include "commands/command_table.hpp"
#include "instances/instance_record.hpp"
#include "instances/instance_store.hpp"
#include "loaders/loader_info.hpp"
#include "loaders/loader_install.hpp"
#include "loaders/loader_uninstall.hpp"

namespace hadrel::commands {
namespace {

Answer info_answer(const LoaderInstallInfo& info) {
    return serialize_loader_install_info(info, json::Layout::compact);
}

Answer get_modloader(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    auto folder = load_instance(ctx.app, instance_id);
    if (!folder) return fail(std::move(folder).error());
    auto info = read_instance_loader_info(*folder);
    if (!info) return fail(std::move(info).error());
    if (!*info) return null_answer();
    return info_answer(**info);
}

Answer install_modloader(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    HADREL_ARG(loader, std::string, ctx, "loader");
    auto folder = load_instance(ctx.app, instance_id);
    if (!folder) return fail(std::move(folder).error());
    auto instance = read_instance_record(*folder);
    if (!instance) return fail(std::move(instance).error());
    auto layout = data_layout(ctx.app);
    if (!layout) return fail(std::move(layout).error());
    const LoaderInstallContext context{ctx.app, ctx.state.endpoints, ctx.state.http, ctx.state.instances,
                                       layout->libraries()};
    auto info = install_loader(context, *folder, *instance, loader);
    if (!info) return fail(std::move(info).error());
    return info_answer(*info);
}

Answer uninstall_modloader(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    auto folder = load_instance(ctx.app, instance_id);
    if (!folder) return fail(std::move(folder).error());
    if (auto done = uninstall_loader(ctx.state.instances, *folder); !done)
        return fail(std::move(done).error());
    return null_answer();
}

}  // namespace

void add_modloader_commands(CommandTable& table) {
    table.set("get_modloader", &get_modloader);
    table.set("install_modloader", &install_modloader);
    table.set("uninstall_modloader", &uninstall_modloader);
}

}  // namespace hadrel::commands
