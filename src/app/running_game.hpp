#pragma once
// The slot of the one game a launch may start, shared by the launch, its cancel and the game's
// watchers.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "app/game_process.hpp"
#include "host/process.hpp"

namespace hadrel {

// The game the launch started, until its exit waiter takes it out, and the claim and stop of the
// launch that prepares one. Every operation holds the slot's own lock. That lock may be held for a
// long time (cancel holds it while the game stops), so nothing waits on it while it holds another
// lock; a game taken out is dropped by its taker, outside the lock.
class RunningGameSlot {
public:
    // Claims the slot for a launch that prepares a game, so that a second launch is refused before
    // it could store its own game over this one. False when a game is stored or another launch
    // holds the claim.
    bool reserve();
    // Gives the claim back.
    void release();

    // The launch that arrived as `arrival` (AppState::call_arrivals) is accepted: `stop` becomes
    // the slot's launch stop, requested at once when a cancel that arrived after it has already run.
    // A cancel ends the launches that arrived before it, whichever of the two commands runs first.
    void accept_launch(std::uint64_t arrival, std::stop_source stop);

    // Stores the started game unless `cancel` has been requested; the launch's stop is requested
    // under this lock, so a cancel either finds the game stored (and stops it) or is seen here.
    // Gives back what was not kept: the game itself when it was not stored (refused is then true),
    // or whatever the slot held before, a game that has ended and whose exit waiter has not emptied
    // the slot yet (a running game keeps every other launch out).
    struct Stored {
        bool refused = false;
        std::shared_ptr<GameProcess> dropped;
    };
    [[nodiscard]] Stored store(std::shared_ptr<GameProcess> game, const std::stop_token& cancel);

    // The game stored now, for waiting without the lock; none when the slot is empty.
    std::optional<host::ProcessHandle> game() const;
    // Takes the stored game out if it is still `ended` (told apart by the start serial, never by a
    // process id, which the system may give to a new process); a later game is left alone.
    [[nodiscard]] std::shared_ptr<GameProcess> take_ended(const host::ProcessHandle& ended);
    // Takes out whatever game is stored.
    [[nodiscard]] std::shared_ptr<GameProcess> take();

    // The cancel that arrived as `arrival`: a launch accepted before it is stopped (one whose
    // command has not run yet finds the number when it is accepted), the stored game is killed,
    // waited for and dropped, and then `announce` runs, all under the lock. The stop's callbacks
    // run under it too: they end the launch's child processes and wake its waits, and none of them
    // takes this lock.
    void cancel(std::uint64_t arrival, const std::function<void()>& announce);

    // The stop source of the launch accepted last (copies share its state).
    std::stop_source launch_stop() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<GameProcess> process_;
    bool launch_in_progress_ = false;
    std::uint64_t launch_arrival_ = 0;
    std::uint64_t cancel_arrival_ = 0;
    std::stop_source launch_stop_;
};

}  // namespace hadrel
