#pragma once
// The readers of a running game's standard output and standard error: every non-blank line
// becomes one "game-log" line with the level and source found in it.

#include <chrono>
#include <optional>
#include <string_view>

#include "app/app_handle.hpp"
#include "host/process.hpp"

namespace hadrel {

inline constexpr std::string_view kWorldReadyMessage = "Мир загружен, игра готова";

// Sends one line of game output (already without its line end): nothing for a blank line;
// otherwise the line, untrimmed, with its level and source, and then "Мир загружен, игра готова"
// when the line says the world has loaded.
void forward_game_line(const AppHandle& app, std::string_view line);

// Once the game has ended, everything it wrote is read to the end of the stream, however long
// that takes. Only a process the game left behind can then hold the pipe open, perhaps for ever:
// while one of its group runs, the reader stops once nothing has come for kExitDrainQuiet, or
// after kExitDrainLimit in all. One that left the group (Linux: a new session) cannot be seen: with
// none in sight, the reader stops only after nothing has come for kExitDrainUnseenQuiet, far
// longer than bytes already written take to arrive on any machine.
inline constexpr std::chrono::milliseconds kExitDrainQuiet{250};
inline constexpr std::chrono::milliseconds kExitDrainLimit{2000};
inline constexpr std::chrono::milliseconds kExitDrainUnseenQuiet{15000};

// A task body: forwards the stream's lines until its end, a read error, or (after the game's end)
// the limits of a leftover process; then closes it. No stream: returns at once.
void watch_game_output(AppHandle app, std::optional<host::PipeReader> stream, host::ProcessHandle game);

}  // namespace hadrel
