#pragma once
// The event log: every line the user sees in the log console is one "game-log" event.

#include <string>
#include <string_view>
#include <tuple>

#include "app/app_handle.hpp"
#include "json/json.hpp"

namespace hadrel {

enum class LogLevel { info, warn, error, debug, system };

std::string_view log_level_name(LogLevel level);

struct LogEntry {
    std::string timestamp;  // local "%H:%M:%S"
    LogLevel level = LogLevel::info;
    std::string source;
    std::string message;

    static constexpr std::string_view json_name = "LogEntry";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("timestamp", &LogEntry::timestamp), field("level", &LogEntry::level),
                          field("source", &LogEntry::source), field("message", &LogEntry::message)};
    }
};

// The local time of day as "%H:%M:%S".
std::string local_time_of_day();

// Stamps and sends one "game-log" line. Never fails: a failed send is reported on standard error
// as "failed to emit log event: {}" and the line is lost.
void emit_game_log(const AppHandle& app, LogLevel level, std::string_view source, std::string_view message);

}  // namespace hadrel

template <>
struct hadrel::json::Codec<hadrel::LogLevel> {
    static void write(Writer& w, LogLevel level) { w.string(log_level_name(level)); }
};
