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

// The Java the launch runs on, meeting the record's major: the search's find (it was told the
// required major), else the java folder's JDK, else a fresh Temurin JDK of that major. Whatever
// runs Java for the launch before the game takes this one. Called once per launch.
Expected<JavaCandidate> launch_java(const AppHandle& app, AppState& state, const ProgressTracker& tracker,
                                    const VersionDetails& details, JavaSearchTask& java_search);

// Starts the prepared version with the launch's Java. Once the game has started nothing fails any
// more.
Expected<void> start_game(const AppHandle& app, AppState& state, const Settings& settings, const Instance& instance,
                          const VersionDetails& details, std::span<const std::string> classpath,
                          const LaunchFolders& folders, const JavaCandidate& java);

}  // namespace hadrel
