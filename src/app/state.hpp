#pragma once
// The one piece of process-wide shared state, handed to every command that asks for it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/cancel_flags.hpp"
#include "base/error.hpp"
#include "app/game_process.hpp"
#include "app/game_watchers.hpp"
#include "base/keyed_locks.hpp"
#include "base/poisonable_mutex.hpp"
#include "app/settings.hpp"
#include "host/endpoints.hpp"
#include "net/http_client.hpp"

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
};

struct AppState {
    // Counts the calls in the order the shell hands them over (each call's CommandContext::arrival),
    // before they run on workers in any order.
    std::atomic<std::uint64_t> call_arrivals{0};
    // The launch's cancel flag; raised and lowered only under the running-game slot's mutex.
    std::shared_ptr<std::atomic<bool>> cancel_requested = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<RunningGameSlot> running_game = std::make_shared<RunningGameSlot>();
    PoisonableMutex<Settings> settings{Settings{}};
    // Orders whole saves (memory and file together), so overlapping saves end in agreement.
    std::mutex settings_save;
    // Held by every account operation from its read of "auth.json" to its write, so overlapping
    // commands neither lose a change nor make two different fresh stores.
    std::mutex accounts;
    // Held by a JDK install from its download to its unpack: two installs at once would share one
    // archive and its temporary file.
    std::mutex java_install;
    // One Visual C++ runtime install at a time.
    std::mutex vcredist_install;
    // Held by create_instance from its choice of a free id until the new record is written, so
    // that two creations never take the same folder.
    std::mutex instance_creation;
    // One lock per instance folder, held by every command that rewrites its "instance.json" from
    // its read of the record to its write (and by a loader install over its three files).
    KeyedLocks instance_folders;
    // One lock per mod file, held by a mod install from its check of the target to its move.
    KeyedLocks mod_files;
    // The flags of JDK downloads started by download_java; cancel_launch raises them with its own.
    CancelFlags java_download_cancels;
    // Base addresses of the outside services; set once at start-up, read-only afterwards.
    host::ServiceEndpoints endpoints;
    // The client every request of the program starts from (a launch or an install adds its cancel
    // flag to its copy); set once at start-up by program_http_client, read-only afterwards. Until
    // then it has the connect time-out and the stall limit but no proxy.
    net::HttpClient http{net::ClientSettings{
        .connect_timeout = net::kConnectTimeout, .proxies = {}, .stall_limit = net::kStallLimit, .cancel = nullptr}};
    // The watchers of the running game, which outlive the launch command. Declared last so that it
    // is destroyed first: it stops the game and waits for its watchers while all they use is there.
    GameWatchers game_watchers{running_game};

    // A copy of the settings as they are now; "LOCK_ERROR" "Не удалось прочитать настройки" when
    // their lock is poisoned.
    Expected<Settings> settings_snapshot();
};

}  // namespace hadrel
