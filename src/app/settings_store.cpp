#include "app/settings_store.hpp"

#include <filesystem>

#include "app/damaged_file.hpp"
#include "app/log.hpp"
#include "host/data_protection.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "host/stale_temporaries.hpp"

namespace hadrel {
namespace {

std::filesystem::path settings_file_in(const std::filesystem::path& data_dir) {
    return data_dir / host::path_from_utf8(kSettingsFileName);
}

// Whether the file holds settings that read; a missing file counts as readable (nothing to keep).
bool settings_file_reads(const std::filesystem::path& file) {
    if (!is_replaceable_entry(file)) return true;
    auto bytes = host::read_file(file);
    return bytes && deserialize_settings(*bytes, host::DataProtection::for_current_user()).has_value();
}

}  // namespace

void SettingsStore::load(const AppHandle& app) {
    auto dir = app.app_data_dir();
    if (!dir) return;
    auto bytes = host::read_file(settings_file_in(*dir));
    if (!bytes) return;
    auto settings = deserialize_settings(*bytes, host::DataProtection::for_current_user());
    if (!settings) return;
    if (auto guard = values_.lock()) **guard = std::move(*settings);
}

Expected<Settings> SettingsStore::snapshot() {
    auto guard = values_.lock();
    if (!guard) return std::unexpected(new_launcher_error(ErrorCode::lock_error, "Не удалось прочитать настройки"));
    return **guard;
}

Expected<void> SettingsStore::save(const AppHandle& app, const Settings& values) {
    const auto lock_error = [] {
        return std::unexpected(new_launcher_error(ErrorCode::lock_error, "Не удалось сохранить настройки"));
    };
    // Held over the whole save (the values' lock is not: a snapshot never waits for the disk or an
    // event).
    std::lock_guard save_order(save_order_);
    if (values_.is_poisoned()) return lock_error();
    auto dir = app.app_data_dir();
    if (!dir) return std::unexpected(dir.error());
    if (auto made = host::create_dirs(*dir); !made) return made;
    auto bytes = settings_to_pretty_json(values, host::DataProtection::for_current_user());
    if (!bytes) return std::unexpected(new_launcher_error(ErrorCode::parse_error, bytes.error().message));
    const std::filesystem::path file = settings_file_in(*dir);
    if (!settings_file_reads(file))
        if (auto kept = keep_damaged_copy(app, file, "settings"); !kept) return std::unexpected(kept.error());
    // Written beside the old file and moved over it: a failed write never leaves a damaged file.
    if (auto written = host::write_file_atomic(file, *bytes); !written) return written;
    // Memory follows the disk: a save that failed leaves the values every launch uses as they were.
    {
        auto guard = values_.lock();
        if (!guard) return lock_error();
        **guard = values;
    }
    emit_game_log(app, LogLevel::info, "settings", "Настройки сохранены");
    return {};
}

Expected<void> SettingsStore::change_in_memory(const std::function<void(Settings&)>& change) {
    auto guard = values_.lock();
    if (!guard) return std::unexpected(new_launcher_error(ErrorCode::lock_error, "Не удалось прочитать настройки"));
    change(**guard);
    return {};
}

void SettingsStore::remove_stale_temporaries(const AppHandle& app) {
    auto dir = app.app_data_dir();
    if (!dir) return;
    host::remove_stale_temporaries(settings_file_in(*dir));
}

}  // namespace hadrel
