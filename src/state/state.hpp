#pragma once
// The one piece of process-wide shared state, handed to every command that asks for it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>

#include "app/app_handle.hpp"
#include "app/game_watchers.hpp"
#include "app/running_game.hpp"
#include "app/settings_store.hpp"
#include "auth/account_store.hpp"
#include "base/cancel_flags.hpp"
#include "base/error.hpp"
#include "base/keyed_locks.hpp"
#include "host/endpoints.hpp"
#include "instances/instance_store.hpp"
#include "java/java_installer.hpp"
#include "java/jdk_installs.hpp"
#include "mods/modrinth_install.hpp"
#include "net/http_client.hpp"
#include "system/vcredist_install.hpp"

namespace hadrel {

struct AppState {
    // Counts the calls in the order the shell hands them over (each call's CommandContext::arrival),
    // before they run on workers in any order.
    std::atomic<std::uint64_t> call_arrivals{0};
    std::shared_ptr<RunningGameSlot> running_game = std::make_shared<RunningGameSlot>();
    // The stores and installs that share files between commands; each holds its own locks.
    SettingsStore settings;
    AccountFile accounts;
    InstanceStore instances;
    JdkInstalls jdk_installs;
    VcRedistInstaller vcredist;
    ModInstalls mod_installs;
    // The stop sources of JDK downloads started by download_java; cancel_launch stops them with
    // the launch.
    CancelSources java_download_cancels;
    // Base addresses of the outside services; set once at start-up, read-only afterwards.
    host::ServiceEndpoints endpoints;
    // The client every request of the program starts from (a launch or an install adds its stop
    // token to its copy); set once at start-up by program_http_client, read-only afterwards. Until
    // then it has the connect time-out and the stall limit but no proxy.
    net::HttpClient http{net::ClientSettings{
        .connect_timeout = net::kConnectTimeout, .proxies = {}, .stall_limit = net::kStallLimit, .cancel = {}}};
    // The watchers of the running game, which outlive the launch command. Declared last so that it
    // is destroyed first: it stops the game and waits for its watchers while all they use is there.
    GameWatchers game_watchers{running_game};

    // Where a JDK install comes from: the shared client, the service address, one install at a time.
    JdkSource jdk_source() { return JdkSource{http, endpoints.jdk, jdk_installs}; }
};

}  // namespace hadrel
