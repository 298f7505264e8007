#pragma once
// The preparation of one launch: folders, the version records, the loader profile, the downloads,
// the natives, the assets, and then the start of the game.

#include <span>

#include "app/app_handle.hpp"
#include "app/settings.hpp"
#include "base/error.hpp"
#include "download/progress.hpp"
#include "instances/instance_store.hpp"
#include "launch/launch_context.hpp"
#include "launch/launch_steps.hpp"
#include "state/state.hpp"

namespace hadrel {

// Runs the whole preparation inside the caller's task and ends with the game started, stored in
// the running-game slot and watched; or with the first step's error ("CANCELLED" when the
// tracker's stop was found requested at a checkpoint, or ended a download, a wait or a child).
// `game_started` is start_game's.
Expected<void> prepare_and_launch(const AppHandle& app, AppState& state, const Settings& settings,
                                  const Instance& instance, ProgressTracker& tracker,
                                  const GameStartedHook& game_started = {});

// The same with the given steps in place of game_launch_steps(instance): a test runs the real
// steps with one of its own among them.
Expected<void> prepare_and_launch_with(const AppHandle& app, AppState& state, const Settings& settings,
                                       const Instance& instance, ProgressTracker& tracker,
                                       std::span<const LaunchStep> steps, const GameStartedHook& game_started = {});

}  // namespace hadrel
