// modrinth_search, modrinth_install, list_mods and delete_mod.

#include <cstdint>
#include <optional>
#include <string>

#include "commands/command_table.hpp"
#include "mods/modrinth_install.hpp"
#include "mods/modrinth_search.hpp"
#include "mods/mods_folder.hpp"
#include "net/http_client.hpp"

namespace hadrel::commands {
namespace {

Answer modrinth_search(CommandContext& ctx) {
    HADREL_ARG(query, std::optional<std::string>, ctx, "query");
    HADREL_ARG(game_version, std::string, ctx, "gameVersion");
    HADREL_ARG(loader, std::string, ctx, "loader");
    HADREL_ARG(index, std::optional<std::string>, ctx, "index");
    HADREL_ARG(offset, std::optional<std::uint32_t>, ctx, "offset");
    HADREL_ARG(limit, std::optional<std::uint32_t>, ctx, "limit");
    const ModSearchRequest request{
        std::move(query), std::move(game_version), std::move(loader), std::move(index), offset, limit};
    auto result = search_mods(ctx.state.http, modrinth_v2_base(ctx.state.endpoints.modrinth_api), request);
    if (!result) return fail(std::move(result).error());
    return serialize_search_result(*result);
}

Answer modrinth_install(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    HADREL_ARG(project_id, std::string, ctx, "projectId");
    HADREL_ARG(game_version, std::string, ctx, "gameVersion");
    HADREL_ARG(loader, std::string, ctx, "loader");
    const ModInstallRequest request{std::move(instance_id), std::move(project_id), std::move(game_version),
                                    std::move(loader)};
    auto installed = ctx.state.mod_installs.install(ctx.app, ctx.state.http,
                                                   modrinth_v2_base(ctx.state.endpoints.modrinth_api), request);
    if (!installed) return fail(std::move(installed).error());
    return serialize_installed_mod(*installed);
}

Answer list_mods(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    auto mods = list_installed_mods(ctx.app, instance_id);
    if (!mods) return fail(std::move(mods).error());
    return json_answer(*mods);
}

Answer delete_mod(CommandContext& ctx) {
    HADREL_ARG(instance_id, std::string, ctx, "instanceId");
    HADREL_ARG(filename, std::string, ctx, "filename");
    if (auto deleted = delete_installed_mod(ctx.app, instance_id, filename); !deleted)
        return fail(std::move(deleted).error());
    return null_answer();
}

}  // namespace

void add_mod_commands(CommandTable& table) {
    table.set("modrinth_search", &modrinth_search);
    table.set("modrinth_install", &modrinth_install);
    table.set("list_mods", &list_mods);
    table.set("delete_mod", &delete_mod);
}

}  // namespace hadrel::commands
