#include "app/running_game.hpp"

#include <algorithm>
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
    std::lock_guard lock(mutex_);
    if (process_ && process_->handle().serial() == ended.serial()) return std::move(process_);
    return nullptr;
}

std::shared_ptr<GameProcess> RunningGameSlot::take() {
    std::lock_guard lock(mutex_);
    return std::move(process_);
}

void RunningGameSlot::cancel(std::uint64_t arrival, const std::function<void()>& announce) {
    std::lock_guard lock(mutex_);
    cancel_arrival_ = std::max(cancel_arrival_, arrival);
    if (arrival > launch_arrival_) launch_stop_.request_stop();
    if (process_) {
        const host::ProcessHandle game = process_->handle();
        if (game.kill()) (void)game.wait();
    }
    // Dropping a game that still runs (its kill failed) kills it.
    process_.reset();
    if (announce) announce();
}

std::stop_source RunningGameSlot::launch_stop() const {
    std::lock_guard lock(mutex_);
    return launch_stop_;
}

}  // namespace hadrel
