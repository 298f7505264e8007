/*
 * Starts a game launch. prepare_and_launch builds the instance's standard step list.
 * prepare_and_launch_with runs any list inside one LaunchContext, which holds the app, state,
 * settings, tracker, a Java search started from the settings, and an HTTP client from state.http
 * tied to the tracker's stop token.
 */
#include "launch/run.hpp"

#include <vector>

#include <fmt/format.h>

#include "app/log.hpp"
#include "java/java_search_task.hpp"
#include "launch/game_steps.hpp"
#include "net/http_client.hpp"

namespace hadrel {

Expected<void> prepare_and_launch(const AppHandle& app, AppState& state, const Settings& settings,
                                  const Instance& instance, ProgressTracker& tracker,
                                  const GameStartedHook& game_started) {
    // The vector lives for the whole call, so the span passed on stays valid.
    const std::vector<LaunchStep> steps = game_launch_steps(instance);
    return prepare_and_launch_with(app, state, settings, instance, tracker, steps, game_started);
}

Expected<void> prepare_and_launch_with(const AppHandle& app, AppState& state, const Settings& settings,
                                       const Instance& instance, ProgressTracker& tracker,
                                       std::span<const LaunchStep> steps, const GameStartedHook& game_started) {
    emit_game_log(app, LogLevel::system, "launcher", fmt::format("Подготовка профиля «{}»", instance.name));
    LaunchContext launch{.app = app,
                         .state = state,
                         .settings = settings,
                         .instance = instance,
                         .tracker = tracker,
                         .game_started = game_started,
                         .java_search = JavaSearchTask(settings),
                         .client = state.http.cancelled_by(tracker.stop_token())};
    auto ran = run_launch_steps(launch, steps);
    if (!ran) {
        // The caller logs the error itself; which step it ended at is told here.
        emit_game_log(app, LogLevel::debug, "launcher", fmt::format("Подготовка остановлена на шаге {}", ran.error().step));
        return std::unexpected(std::move(ran).error().error);
    }
    return {};
}

}  // namespace hadrel
