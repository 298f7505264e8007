// get_settings and save_settings.

#include "commands/command_table.hpp"
#include "core/log.hpp"
#include "host/data_protection.hpp"
#include "host/file_io.hpp"

namespace hadrel::commands {
namespace {

Answer get_settings(CommandContext& ctx) {
    auto guard = ctx.state.settings.lock();
    if (!guard) return fail(new_launcher_error(ErrorCode::lock_error, "Не удалось прочитать настройки"));
    const Settings copy = **guard;
    return settings_to_json_bytes(copy);
}

Answer save_settings(CommandContext& ctx) {
    HADREL_ARG(settings, Settings, ctx, "settings");
    std::lock_guard save_order(ctx.state.settings_save);
    {
        auto guard = ctx.state.settings.lock();
        if (!guard) return fail(new_launcher_error(ErrorCode::lock_error, "Не удалось сохранить настройки"));
        **guard = settings;
    }
    auto dir = ctx.app.app_data_dir();
    if (!dir) return fail(dir.error());
    if (auto made = host::create_dirs(*dir); !made) return fail(made.error());
    auto bytes = settings_to_pretty_json(settings, host::DataProtection::for_current_user());
    if (!bytes) return fail(new_launcher_error(ErrorCode::parse_error, bytes.error().message));
    // Written beside the old file and moved over it: a failed write never leaves a damaged file.
    if (auto written = host::write_file_atomic(*dir / "settings.json", *bytes); !written) return fail(written.error());
    emit_game_log(ctx.app, LogLevel::info, "settings", "Настройки сохранены");
    return null_answer();
}

}  // namespace

void add_settings_commands(CommandTable& table) {
    table.set("get_settings", &get_settings);
    table.set("save_settings", &save_settings);
}

}  // namespace hadrel::commands
