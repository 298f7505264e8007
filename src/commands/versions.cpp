// list_versions.

#include "commands/command_table.hpp"
#include "net/http_client.hpp"
#include "versions/manifest_fetch.hpp"
#include "versions/version_list.hpp"

namespace hadrel::commands {
namespace {

Answer list_versions(CommandContext& ctx) {
    // A client of its own with the defaults: no connect time-out, proxies from the environment.
    const auto client = net::HttpClient().with_stall_limit(ctx.state.request_stall_limit);
    auto manifest = fetch_version_manifest(client, ctx.state.endpoints.game_meta);
    if (!manifest) return fail(manifest.error());
    return json_answer(supported_releases(*manifest));
}

}  // namespace

void add_version_commands(CommandTable& table) { table.set("list_versions", &list_versions); }

}  // namespace hadrel::commands
