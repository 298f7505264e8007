#pragma once
// The Java runtime a launch runs on: the game, and before it a mod loader's installer steps.

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "download/progress.hpp"
#include "java/java.hpp"
#include "java/java_search_task.hpp"
#include "state/state.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// The Java the search found for the record's required major (it was told it), else the java
// folder's or a fresh one. The launch waits for it in the "start" phase at 92 of 100; once it is
// chosen the phase is at 98 and one "java" log line names it.
Expected<JavaCandidate> obtain_launch_java(const AppHandle& app, AppState& state, ProgressTracker& tracker,
                                           const VersionDetails& details, JavaSearchTask& java_search);

}  // namespace hadrel
