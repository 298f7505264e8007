#pragma once
// The last stretch of a launch: the Java runtime, the account, the command line, the start of the
// game, its place in the running-game slot, `lastPlayed`, and the three tasks that watch it.

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_handle.hpp"
#include "app/settings.hpp"
#include "base/error.hpp"
#include "instances/instance_store.hpp"
#include "java/java.hpp"
#include "launch/launch_context.hpp"
#include "launch/launch_folders.hpp"
#include "state/state.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// The Java major version a record asks for: its `javaVersion`, else 17.
std::uint32_t required_java_major(const VersionDetails& details);

// What the steps before the start found out and the start uses.
struct PreparedGame {
    const LaunchFolders& folders;
    const VersionDetails& details;  // the merged record
    const std::vector<std::string>& classpath;
    const JavaCandidate& java;
};

// Starts the prepared version. A launch cancelled (its tracker's stop requested) while the game
// starts ends with "CANCELLED" and the game is killed at once; once the game is stored nothing
// fails any more.
Expected<void> start_game(const LaunchContext& launch, const PreparedGame& prepared);

}  // namespace hadrel
