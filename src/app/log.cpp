#include "app/log.hpp"

#include <chrono>
#include <ctime>
#include <fmt/format.h>

#include "host/local_time.hpp"
#include "host/standard_streams.hpp"

namespace hadrel {

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "INFO";
        case LogLevel::warn: return "WARN";
        case LogLevel::error: return "ERROR";
        case LogLevel::debug: return "DEBUG";
        case LogLevel::system: return "SYSTEM";
    }
    return "INFO";
}

std::string local_time_of_day() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm local = host::local_time(now);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

void emit_game_log(const AppHandle& app, LogLevel level, std::string_view source, std::string_view message) {
    LogEntry entry{local_time_of_day(), level, std::string(source), std::string(message)};
    if (auto sent = app.emit("game-log", json::write_compact(entry)); !sent)
        host::write_error_line(fmt::format("failed to emit log event: {}", sent.error()));
}

}  // namespace hadrel
