#include "core/game_watchers.hpp"

#include <mutex>

#include "core/state.hpp"

namespace hadrel {

GameWatchers::~GameWatchers() {
    std::shared_ptr<GameProcess> game;
    {
        std::lock_guard lock(slot_->mutex);
        game = std::move(slot_->process);
    }
    game.reset();  // outside the lock: the exit waiter takes it to empty the slot
    tasks_.wait_idle();
}

}  // namespace hadrel
