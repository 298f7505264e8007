#pragma once
// The slot of the one game a launch may start, shared by the launch, its cancel and the game's
// watchers.

#include <chrono>
#include <condition_variable>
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
// launch that prepares one. Every operation holds the slot's own lock only for moments, never
// across a kill of the stored game, a wait for a process or an event: a cancel stops the game
// outside it, so a Play, the exit waiter and the program's end still reach the slot while a game is
// slow to end. One thing runs under it: the launch's stop, requested there by cancel and
// accept_launch, runs its callbacks there, and they kill the processes the launch has started (the
// Java probes, the loader installer's steps, a game not stored yet) without waiting for their end,
// and wake the launch's waits; none of them takes this lock. A game taken out is dropped by its
// taker, outside the lock.
class RunningGameSlot {
public:
    // How long a cancel waits for the game's end after its kill.
    static constexpr std::chrono::milliseconds kStopWait{std::chrono::seconds(10)};

    explicit RunningGameSlot(std::chrono::milliseconds stop_wait = kStopWait) : stop_wait_(stop_wait) {}

    // Claims the slot for a launch that prepares a game, so that a second launch is refused before
    // it could store its own game over this one. False when a game is stored (also while a cancel
    // stops it) or another launch holds the claim.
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
    // process id, which the system may give to a new process); a later game is left alone. While
    // a cancel stops `ended`, this waits (without the lock) until the cancel has announced itself,
    // so that the game's exit is told after the cancel.
    [[nodiscard]] std::shared_ptr<GameProcess> take_ended(const host::ProcessHandle& ended);
    // Takes out whatever game is stored.
    [[nodiscard]] std::shared_ptr<GameProcess> take();

    // What a cancel found of the stored game.
    enum class StoppedGame {
        none,     // the slot held no game
        ended,    // killed and ended; the slot is empty
        runs_on,  // killed, but still running after stop_wait(): it stays in the slot (a launch is
                  // refused) until its exit waiter takes it out at its end
    };
    // The cancel that arrived as `arrival`: under the lock, a launch accepted before it is stopped
    // (one whose command has not run yet finds the number when it is accepted) and the stored game
    // is marked as stopping; the stop's callbacks run there too: they end the launch's child
    // processes and wake its waits, and none of them takes this lock. Then, outside the lock, the
    // game is killed and waited for at most stop_wait(), dropped once it has ended, and `announce`
    // runs. One cancel runs at a time.
    void cancel(std::uint64_t arrival, const std::function<void(StoppedGame)>& announce);

    // The stop source of the launch accepted last (copies share its state).
    std::stop_source launch_stop() const;

    std::chrono::milliseconds stop_wait() const { return stop_wait_; }

private:
    const std::chrono::milliseconds stop_wait_;
    // Held by cancel over a whole cancel; nothing else takes it.
    std::mutex cancel_order_;
    mutable std::mutex mutex_;
    std::condition_variable cancel_announced_;
    std::shared_ptr<GameProcess> process_;
    // The start serial of the game a cancel is stopping, until that cancel has announced itself.
    std::optional<std::uint64_t> stopping_;
    bool launch_in_progress_ = false;
    std::uint64_t launch_arrival_ = 0;
    std::uint64_t cancel_arrival_ = 0;
    std::stop_source launch_stop_;
};

}  // namespace hadrel
