#include "app/damaged_file.hpp"

#include <system_error>

#include <fmt/format.h>

#include "app/log.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"

namespace hadrel {

std::filesystem::path damaged_copy_path(const std::filesystem::path& file) {
    std::filesystem::path copy = file;
    copy += ".damaged";
    return copy;
}

bool is_replaceable_entry(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(file, ec);
    if (ec || !std::filesystem::exists(status)) return false;
    return !std::filesystem::is_directory(status);
}

Expected<void> keep_damaged_copy(const AppHandle& app, const std::filesystem::path& file, std::string_view source) {
    const std::filesystem::path copy = damaged_copy_path(file);
    // Durable before the fresh file can take the name: a power cut never leaves only the fresh one.
    if (auto moved = host::move_durably(file, copy); !moved) return moved;
    emit_game_log(app, LogLevel::warn, source,
                  fmt::format("Файл {} не читается: он сохранён как {}", host::path_to_utf8_lossy(file.filename()),
                              host::path_to_utf8_lossy(copy)));
    return {};
}

}  // namespace hadrel
