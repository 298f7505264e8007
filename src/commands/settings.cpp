// get_settings and save_settings.

#include "commands/command_table.hpp"

namespace hadrel::commands {
namespace {

Answer get_settings(CommandContext& ctx) {
    auto settings = ctx.state.settings.snapshot();
    if (!settings) return fail(std::move(settings).error());
    return settings_to_json_bytes(*settings);
}

Answer save_settings(CommandContext& ctx) {
    HADREL_ARG(settings, Settings, ctx, "settings");
    if (auto saved = ctx.state.settings.save(ctx.app, settings); !saved) return fail(std::move(saved).error());
    return null_answer();
}

}  // namespace

void add_settings_commands(CommandTable& table) {
    table.set("get_settings", &get_settings);
    table.set("save_settings", &save_settings);
}

}  // namespace hadrel::commands
