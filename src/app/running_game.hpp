#pragma once
// The slot of the one game a launch may start, shared by the launch, its cancel and the game's
// watchers.

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>

#include "app/game_process.hpp"

namespace hadrel {

// The game the launch started, until its exit waiter takes it out. The mutex may be held for a
// long time (cancel_launch holds it while the game stops), so nothing waits on it while it holds
// another lock.
struct RunningGameSlot {
    std::mutex mutex;
    std::shared_ptr<GameProcess> process;
    // Set by launch_game while it prepares a game, so that a second launch is refused before it
    // could store its own game over this one.
    bool launch_in_progress = false;
    // The arrival numbers (AppState::call_arrivals) of the last launch accepted and of the latest
    // cancel: a cancel ends the launches that arrived before it, whichever of the two commands
    // runs first.
    std::uint64_t launch_arrival = 0;
    std::uint64_t cancel_arrival = 0;
    // The stop source of the launch accepted last (its launch owns it too); cancel_launch requests
    // its stop. Stopped only under the mutex.
    std::stop_source launch_stop;
};

}  // namespace hadrel
