#include "app/running_game.hpp"

#include <algorithm>
#include <condition_variable>
#include <utility>

namespace hadrel {

bool RunningGameSlot::reserve() {
    std::lock_guard lock(mutex_);
    if (process_ || launch_in_progress_) return false;
    launch_in_progress_ = true;
    return true;
}

void RunningGameSlot::release() {
    std::lock_guard lock(mutex_);
    launch_in_progress_ = false;
}

void RunningGameSlot::accept_launch(std::uint64_t arrival, std::stop_source stop) {
    std::lock_guard lock(mutex_);
    launch_arrival_ = arrival;
    launch_stop_ = stop;
    if (cancel_arrival_ > arrival) stop.request_stop();
}

RunningGameSlot::Stored RunningGameSlot::store(std::shared_ptr<GameProcess> game, const std::stop_token& cancel) {
    std::lock_guard lock(mutex_);
    if (cancel.stop_requested()) return Stored{true, std::move(game)};
    return Stored{false, std::exchange(process_, std::move(game))};
}

std::optional<host::ProcessHandle> RunningGameSlot::game() const {
    std::lock_guard lock(mutex_);
    if (!process_) return std::nullopt;
    return process_->handle();
}

std::shared_ptr<GameProcess> RunningGameSlot::take_ended(const host::ProcessHandle& ended) {
    std::unique_lock lock(mutex_);
    cancel_announced_.wait(lock, [&] { return stopping_ != ended.serial(); });
    if (process_ && process_->handle().serial() == ended.serial()) return std::move(process_);
    return nullptr;
}

std::shared_ptr<GameProcess> RunningGameSlot::take() {
    std::lock_guard lock(mutex_);
    return std::move(process_);
}

namespace {

// Ends a cancel's mark on the game it stops, however the cancel leaves, and wakes the exit waiter
// that waits for it.
class StoppingMark {
public:
    StoppingMark(std::mutex& mutex, std::optional<std::uint64_t>& stopping, std::condition_variable& announced)
        : mutex_(mutex), stopping_(stopping), announced_(announced) {}
    StoppingMark(const StoppingMark&) = delete;
    StoppingMark& operator=(const StoppingMark&) = delete;
    ~StoppingMark() {
        {
            std::lock_guard lock(mutex_);
            stopping_.reset();
        }
        announced_.notify_all();
    }

private:
    std::mutex& mutex_;
    std::optional<std::uint64_t>& stopping_;
    std::condition_variable& announced_;
};

}  // namespace

void RunningGameSlot::cancel(std::uint64_t arrival, const std::function<void(StoppedGame)>& announce) {
    const std::lock_guard order(cancel_order_);
    std::shared_ptr<GameProcess> game;
    {
        std::lock_guard lock(mutex_);
        cancel_arrival_ = std::max(cancel_arrival_, arrival);
        if (arrival > launch_arrival_) launch_stop_.request_stop();
        game = process_;
        if (game) stopping_ = game->handle().serial();
    }
    const StoppingMark mark(mutex_, stopping_, cancel_announced_);

    StoppedGame stopped = StoppedGame::none;
    if (game) {
        game->kill();
        // A wait that fails has nothing more to tell of the process: it counts as its end, and
        // the game is dropped as an ended one is.
        const auto waited = game->handle().wait_for(stop_wait_);
        stopped = waited && !waited->has_value() ? StoppedGame::runs_on : StoppedGame::ended;
    }
    if (stopped == StoppedGame::ended) {
        std::lock_guard lock(mutex_);
        if (process_ == game) process_.reset();  // `game` still holds it: not dropped under the lock
    }
    // Dropped here, outside the lock, unless it runs on in the slot; one that still runs (its wait
    // failed) is killed by that.
    game.reset();
    if (announce) announce(stopped);
}

std::stop_source RunningGameSlot::launch_stop() const {
    std::lock_guard lock(mutex_);
    return launch_stop_;
}

}  // namespace hadrel
