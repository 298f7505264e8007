#pragma once
// The exit waiter of a running game: reports the game's end and empties the running-game slot.

#include <memory>
#include <optional>
#include <string>

#include "app/app_handle.hpp"
#include "host/process.hpp"
#include "state/state.hpp"

namespace hadrel {

// An exit code as a signed 32-bit decimal: Windows codes with the top bit set are negative.
std::string exit_code_text(int code);

// The game the slot holds now, for waiting without the slot's lock; none when it is empty.
std::optional<host::ProcessHandle> watch_running_game(RunningGameSlot& slot);

// Waits (without the lock) for the watched game's end, empties the slot if it still holds that
// same game (a game started after this one ended is left alone), then logs the end ("Игра
// завершилась, код: {}" or "Ошибка процесса: {}"), after the line of a cancel that stopped it:
// once the line is out, Play is accepted. Games are told apart by their start serial, never by a
// process id, which the system may give to a new process.
void report_game_exit(const AppHandle& app, RunningGameSlot& slot, const host::ProcessHandle& game);

// A task body: both of the above, for the game in the slot when it starts.
void wait_game_exit(AppHandle app, std::shared_ptr<RunningGameSlot> slot);

}  // namespace hadrel
