#pragma once
// The last stretch of a launch: the Java runtime, the account, the command line, the start of the
// game, its place in the running-game slot, `lastPlayed`, and the three tasks that watch it.

#include <span>
#include <string>

#include "core/app_handle.hpp"
#include "core/error.hpp"
#include "core/settings.hpp"
#include "core/state.hpp"
#include "download/progress.hpp"
#include "instances/instance_store.hpp"
#include "java/java_search_task.hpp"
#include "launch/launch_folders.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// The Java major version a record asks for: its `javaVersion`, else 17.
std::uint32_t required_java_major(const VersionDetails& details);

// Starts the prepared version with the Java the search found (it was told the required major),
// else the java folder's or a fresh one. Once the game has started nothing fails any more.
Expected<void> start_game(const AppHandle& app, AppState& state, const Settings& settings, const Instance& instance,
                          const ProgressTracker& tracker, const VersionDetails& details,
                          std::span<const std::string> classpath, const LaunchFolders& folders,
                          JavaSearchTask& java_search);

}  // namespace hadrel
