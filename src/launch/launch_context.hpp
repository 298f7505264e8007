#pragma once
// What one launch works with: what its caller hands it, what it starts with, and what its steps
// find out one after the other (the folders, the version record, the download plan, the Java).

#include <functional>
#include <optional>
#include <string>

#include "app/app_handle.hpp"
#include "app/settings.hpp"
#include "download/progress.hpp"
#include "host/process.hpp"
#include "instances/instance_store.hpp"
#include "java/java.hpp"
#include "java/java_search_task.hpp"
#include "launch/download_plan.hpp"
#include "launch/launch_folders.hpp"
#include "net/http_client.hpp"
#include "state/state.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// Called with the game right after it has started and before it is stored in the running-game
// slot: the moment a cancel can still come in between (tests cancel there).
using GameStartedHook = std::function<void(const host::ProcessHandle& game)>;

struct LaunchContext {
    // From the caller.
    const AppHandle& app;
    AppState& state;
    const Settings& settings;
    const Instance& instance;
    const ProgressTracker& tracker;
    const GameStartedHook& game_started;

    // Started with the launch. The Java search probes beside the fetches and the file checks; its
    // answer is taken when the Java is obtained, and leaving early stops it. The client's requests
    // end with the launch's cancel flag, not only the downloads'.
    JavaSearchTask java_search;
    net::HttpClient client;

    // Filled in by the steps, in this order.
    LaunchFolders folders{};
    std::string record_url{};  // the version's record, as the version list names it
    VersionDetails details{};  // the vendor's record, then with the loader profile merged in
    bool loader_applied = false;
    DownloadPlan plan{};
    std::optional<JavaCandidate> java{};
};

}  // namespace hadrel
