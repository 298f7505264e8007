/*
 * Gets the Java a launch runs on. It waits, under the tracker's stop token, for the background
 * search's result, and hands that result to the installer step, which picks a runtime or fetches
 * one. It then marks the java_ready step and logs which runtime was chosen.
 */
#include "launch/launch_java.hpp"

#include <fmt/format.h>

#include "app/log.hpp"
#include "host/path_text.hpp"
#include "java/java_installer.hpp"
#include "launch/game_start.hpp"

namespace hadrel {

Expected<JavaCandidate> obtain_launch_java(const AppHandle& app, AppState& state, ProgressTracker& tracker,
                                           const VersionDetails& details, JavaSearchTask& java_search) {
    auto java = ensure_java_after_search(app, state.jdk_source(), tracker, required_java_major(details),
                                         java_search.result(tracker.stop_token()));
    if (!java) return std::unexpected(java.error());
    // This check runs after a Java is in hand. A stop requested during a download or install then
    // ends the launch instead of moving the progress on.
    if (tracker.cancelled()) return std::unexpected(launch_cancelled_error());

    tracker.start_step(StartStep::java_ready);
    emit_game_log(app, LogLevel::info, "java", fmt::format("{} → {}", java->version, path_text(java->executable)));
    return std::move(*java);
}

}  // namespace hadrel
