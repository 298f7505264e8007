#pragma once
// The preparation of one launch: folders, the version records, the loader profile, the downloads,
// the natives, the assets, and then the start of the game.

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "app/settings.hpp"
#include "app/state.hpp"
#include "download/progress.hpp"
#include "instances/instance_store.hpp"
#include "launch/game_start.hpp"
#include "versions/loader_profile.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// Merges a mod loader's profile into the version record: its main class; its libraries, which
// replace the record's of the same group, artifact and classifier in another version (the loader
// is built against its own, and two versions of one library on the class path stop it), appended
// in order except those whose whole names the record already has, which keep the record's entry;
// its argument lists appended after the record's (or taken whole when the record has none); its
// old-style argument text only when the record has none.
void apply_loader_overlay(VersionDetails& details, const LoaderProfile& profile);

// Runs the whole preparation inside the caller's task and ends with the game started, stored in
// the running-game slot and watched; or with the first step's error ("CANCELLED" when the cancel
// flag was found set at a checkpoint or by a download). `game_started` is start_game's.
Expected<void> prepare_and_launch(const AppHandle& app, AppState& state, const Settings& settings,
                                  const Instance& instance, const ProgressTracker& tracker,
                                  const GameStartedHook& game_started = {});

}  // namespace hadrel
