#pragma once
// The tasks that watch a running game (its two output readers and its exit waiter). They outlive
// the launch that started them; when the program's state goes away, the game still running is
// stopped first and then the watchers are waited for, so none of them outlives what it uses.

#include <functional>
#include <memory>

#include "core/task_runner.hpp"

namespace hadrel {

struct RunningGameSlot;

class GameWatchers {
public:
    explicit GameWatchers(std::shared_ptr<RunningGameSlot> slot) : slot_(std::move(slot)) {}
    GameWatchers(const GameWatchers&) = delete;
    GameWatchers& operator=(const GameWatchers&) = delete;
    // Drops the game the slot holds (which kills it), then waits for every watcher.
    ~GameWatchers();

    void spawn(std::function<void()> task) { tasks_.spawn(std::move(task)); }

private:
    std::shared_ptr<RunningGameSlot> slot_;
    TaskRunner tasks_;
};

}  // namespace hadrel
