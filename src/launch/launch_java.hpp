#pragma once
// The Java runtime a launch runs on: the game, and before it a mod loader's installer steps.

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "app/state.hpp"
#include "download/progress.hpp"
#include "java/java.hpp"
#include "java/java_search_task.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// The Java the search found for the record's required major (it was told it), else the java
// folder's or a fresh one; reported in the "start" phase and as one "java" log line.
Expected<JavaCandidate> obtain_launch_java(const AppHandle& app, AppState& state, const ProgressTracker& tracker,
                                           const VersionDetails& details, JavaSearchTask& java_search);

}  // namespace hadrel
