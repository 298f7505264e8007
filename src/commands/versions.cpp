// list_versions.

#include "commands/command_table.hpp"
#include "net/http_client.hpp"
#include "versions/manifest_fetch.hpp"
#include "versions/version_list.hpp"

namespace hadrel::commands {
namespace {

Answer list_versions(CommandContext& ctx) {
    auto manifest = fetch_version_manifest(ctx.state.http, ctx.state.endpoints.game_meta);
    if (!manifest) return fail(manifest.error());
    return json_answer(supported_releases(*manifest));
}

}  // namespace

void add_version_commands(CommandTable& table) { table.set("list_versions", &list_versions); }

}  // namespace hadrel::commands
