#include "app/game_watchers.hpp"

#include <chrono>
#include <optional>

#include "app/running_game.hpp"

namespace hadrel {

GameWatchers::~GameWatchers() {
    slot_->take().reset();  // outside the lock: the exit waiter takes it to empty the slot
    tasks_.wait_idle();
}

void GameWatchers::wait_unless_a_game_runs() {
    // How often the slot is looked at while the watchers work.
    constexpr std::chrono::milliseconds kLook{50};
    for (;;) {
        const std::optional<host::ProcessHandle> game = slot_->game();
        if (game) {
            const auto ended = game->wait_for(std::chrono::milliseconds(0));
            if (ended && !*ended) return;
        }
        if (tasks_.wait_idle_for(kLook)) return;
    }
}

}  // namespace hadrel
