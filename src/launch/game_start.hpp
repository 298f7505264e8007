#pragma once
// The last stretch of a launch: the Java runtime, the account, the command line, the start of the
// game, its place in the running-game slot, `lastPlayed`, and the three tasks that watch it.

#include <atomic>
#include <functional>
#include <span>
#include <string>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "app/settings.hpp"
#include "app/state.hpp"
#include "instances/instance_store.hpp"
#include "java/java.hpp"
#include "launch/launch_folders.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// The Java major version a record asks for: its `javaVersion`, else 17.
std::uint32_t required_java_major(const VersionDetails& details);

// Called with the game right after it has started and before it is stored in the running-game
// slot: the moment a cancel can still come in between (tests cancel there).
using GameStartedHook = std::function<void(const host::ProcessHandle& game)>;

// Starts the prepared version with the launch's Java (obtain_launch_java). A launch cancelled
// while the game starts (`cancelled`) ends with "CANCELLED" and the game is ended; once the game
// is stored nothing fails any more.
Expected<void> start_game(const AppHandle& app, AppState& state, const Settings& settings, const Instance& instance,
                          const VersionDetails& details, std::span<const std::string> classpath,
                          const LaunchFolders& folders, const JavaCandidate& java,
                          const std::atomic<bool>& cancelled, const GameStartedHook& game_started = {});

}  // namespace hadrel
