#pragma once
// The level and source tag of one line of game output, guessed from its text.

#include <string>
#include <string_view>

#include "app/log.hpp"

namespace hadrel {

struct ClassifiedLine {
    LogLevel level = LogLevel::info;
    std::string source;

    friend bool operator==(const ClassifiedLine&, const ClassifiedLine&) = default;
};

// Case-sensitive tests anywhere in the line. Level: ERROR for "ERROR", "Exception", "FATAL" or
// "Caused by:"; else WARN for "WARN"; else DEBUG for "DEBUG"; else INFO. Source: the text after the
// line's first "[" up to the next "[" (or the end), cut before its first "/"; "minecraft" when
// there is no "[" or that text is empty or holds a ":" (the time stamp of the game's usual lines).
ClassifiedLine classify_log_line(std::string_view line);

// Lines that say the world has loaded.
bool announces_world_ready(std::string_view line);

}  // namespace hadrel
