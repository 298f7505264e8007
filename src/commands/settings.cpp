// get_settings and save_settings.

#include <filesystem>

#include "commands/command_table.hpp"
#include "app/damaged_file.hpp"
#include "app/log.hpp"
#include "host/data_protection.hpp"
#include "host/file_io.hpp"

namespace hadrel::commands {
namespace {

Answer get_settings(CommandContext& ctx) {
    auto settings = ctx.state.settings_snapshot();
    if (!settings) return fail(std::move(settings).error());
    return settings_to_json_bytes(*settings);
}

// Whether the file holds settings that read; a missing file counts as readable (nothing to keep).
bool settings_file_reads(const std::filesystem::path& file) {
    if (!is_replaceable_entry(file)) return true;
    auto bytes = host::read_file(file);
    return bytes && deserialize_settings(*bytes, host::DataProtection::for_current_user()).has_value();
}

Answer save_settings(CommandContext& ctx) {
    HADREL_ARG(settings, Settings, ctx, "settings");
    std::lock_guard save_order(ctx.state.settings_save);
    // Held across the write, so nobody reads values the disk does not hold.
    auto guard = ctx.state.settings.lock();
    if (!guard) return fail(new_launcher_error(ErrorCode::lock_error, "Не удалось сохранить настройки"));
    auto dir = ctx.app.app_data_dir();
    if (!dir) return fail(dir.error());
    if (auto made = host::create_dirs(*dir); !made) return fail(made.error());
    auto bytes = settings_to_pretty_json(settings, host::DataProtection::for_current_user());
    if (!bytes) return fail(new_launcher_error(ErrorCode::parse_error, bytes.error().message));
    const std::filesystem::path file = *dir / "settings.json";
    if (!settings_file_reads(file))
        if (auto kept = keep_damaged_copy(ctx.app, file, "settings"); !kept) return fail(kept.error());
    // Written beside the old file and moved over it: a failed write never leaves a damaged file.
    if (auto written = host::write_file_atomic(file, *bytes); !written) return fail(written.error());
    // Memory follows the disk: a save that failed leaves the values every launch uses as they were.
    **guard = settings;
    emit_game_log(ctx.app, LogLevel::info, "settings", "Настройки сохранены");
    return null_answer();
}

}  // namespace

void add_settings_commands(CommandTable& table) {
    table.set("get_settings", &get_settings);
    table.set("save_settings", &save_settings);
}

}  // namespace hadrel::commands
