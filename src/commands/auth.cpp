// The offline account commands: get_profile, list_accounts, add_account, set_username,
// select_account and remove_account.

#include "auth/account_operations.hpp"
#include "commands/command_table.hpp"

namespace hadrel::commands {
namespace {

Answer get_profile(CommandContext& ctx) { return answer(auth_active_profile(ctx.app, ctx.state.accounts)); }

Answer list_accounts(CommandContext& ctx) { return answer(auth_list_accounts(ctx.app, ctx.state.accounts)); }

Answer add_account(CommandContext& ctx) {
    HADREL_ARG(username, std::string, ctx, "username");
    return answer(auth_add_account(ctx.app, ctx.state.accounts, username));
}

Answer set_username(CommandContext& ctx) {
    HADREL_ARG(username, std::string, ctx, "username");
    return answer(auth_rename_active(ctx.app, ctx.state.accounts, username));
}

Answer select_account(CommandContext& ctx) {
    HADREL_ARG(uuid, std::string, ctx, "uuid");
    return answer(auth_select_account(ctx.app, ctx.state.accounts, uuid));
}

Answer remove_account(CommandContext& ctx) {
    HADREL_ARG(uuid, std::string, ctx, "uuid");
    return answer(auth_remove_account(ctx.app, ctx.state.accounts, uuid));
}

}  // namespace

void add_auth_commands(CommandTable& table) {
    table.set("get_profile", &get_profile);
    table.set("list_accounts", &list_accounts);
    table.set("add_account", &add_account);
    table.set("set_username", &set_username);
    table.set("select_account", &select_account);
    table.set("remove_account", &remove_account);
}

}  // namespace hadrel::commands
