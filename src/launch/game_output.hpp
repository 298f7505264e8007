#pragma once
// The readers of a running game's standard output and standard error: every non-blank line
// becomes one "game-log" line with the level and source found in it.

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

// A task body: forwards the stream's lines until its end, a read error, or (after the game's end)
// the limits of a leftover process (host/output_reader.hpp); then closes it. No stream: returns at
// once.
void watch_game_output(AppHandle app, std::optional<host::PipeReader> stream, host::ProcessHandle game);

}  // namespace hadrel
