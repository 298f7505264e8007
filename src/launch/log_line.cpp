/*
 * Guesses the level and source tag of a line of game output, and tells whether a line announces a
 * loaded world. Every test is a plain, case-sensitive substring check.
 */
#include "launch/log_line.hpp"

namespace hadrel {
namespace {

LogLevel level_of(std::string_view line) {
    // Error words are checked first, so a line holding both "WARN" and "Exception" is an error.
    for (std::string_view word : {"ERROR", "Exception", "FATAL", "Caused by:"})
        if (line.contains(word)) return LogLevel::error;
    if (line.contains("WARN")) return LogLevel::warn;
    if (line.contains("DEBUG")) return LogLevel::debug;
    return LogLevel::info;
}

std::string source_of(std::string_view line) {
    constexpr std::string_view kDefault = "minecraft";
    const std::size_t open = line.find('[');
    if (open == std::string_view::npos) return std::string(kDefault);
    std::string_view inside = line.substr(open + 1);
    inside = inside.substr(0, inside.find('['));
    inside = inside.substr(0, inside.find('/'));
    // Example: "[12:00:01] [Render thread/INFO]" yields the time text, which holds ':', so the
    // source is "minecraft". "[Worker/WARN] x" gives "Worker".
    if (inside.empty() || inside.contains(':')) return std::string(kDefault);
    return std::string(inside);
}

}  // namespace

ClassifiedLine classify_log_line(std::string_view line) {
    return {level_of(line), source_of(line)};
}

bool announces_world_ready(std::string_view line) {
    return line.contains("Preparing level") || line.contains("Done (");
}

}  // namespace hadrel
