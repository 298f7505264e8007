#pragma once
// The steps of a game launch, from the folders to the started game, and their list in the order a
// launch runs them. Each works with what the steps before it left in the context and leaves its
// own result there; the list names each step, says where its progress starts and which steps are
// the launch's cancel checkpoints (before the downloads and before the Java).

#include <vector>

#include "base/error.hpp"
#include "instances/instance_store.hpp"
#include "launch/launch_context.hpp"
#include "launch/launch_steps.hpp"

namespace hadrel {

// The app data folder, the version's name checked, and the launch's folders made.
Expected<void> make_launch_folders(LaunchContext& launch);
// The version list, fetched on every launch, and the instance's version found in it.
Expected<void> fetch_version_list(LaunchContext& launch);
// The vendor's record, its file names checked before anything is written, saved as it came.
Expected<void> fetch_version_record(LaunchContext& launch);
// The instance's loader profile merged into the record; the Java search learns its major.
Expected<void> merge_loader_profile(LaunchContext& launch);
// The download plan of the merged record, and its log line.
Expected<void> plan_game_downloads(LaunchContext& launch);
// The client, the libraries and the asset index.
Expected<void> download_game_files(LaunchContext& launch);
// The natives archives unpacked into the natives folder.
Expected<void> unpack_game_natives(LaunchContext& launch);
// The asset list read from its index, and its objects downloaded.
Expected<void> download_game_assets(LaunchContext& launch);
// The Java the record asks for, found or installed.
Expected<void> obtain_game_java(LaunchContext& launch);
// The client steps of the loader's installer, when a loader profile was merged.
Expected<void> run_loader_install_steps(LaunchContext& launch);
// The libraries those steps make, checked.
Expected<void> check_loader_libraries(LaunchContext& launch);
// The game started, stored and watched.
Expected<void> start_prepared_game(LaunchContext& launch);

// The steps above, in launch order, for `instance` (its version names the record's progress file).
std::vector<LaunchStep> game_launch_steps(const Instance& instance);

}  // namespace hadrel
