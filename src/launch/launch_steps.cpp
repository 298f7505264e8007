#include "launch/launch_steps.hpp"

namespace hadrel {
namespace {

void enter_step_progress(const ProgressTracker& tracker, const StepProgress& progress) {
    progress_start_phase(tracker, progress.total, progress.phase);
    progress_set_file(tracker, progress.file);
    if (progress.loaded != 0) tracker.loaded->fetch_add(progress.loaded);
}

}  // namespace

Expected<void> cancel_checkpoint(const ProgressTracker& tracker) {
    if (tracker.cancelled()) return std::unexpected(launch_cancelled_error());
    return {};
}

Expected<void> run_launch_steps(LaunchContext& launch, std::span<const LaunchStep> steps) {
    for (const LaunchStep& step : steps) {
        if (step.cancel_point)
            if (auto go_on = cancel_checkpoint(launch.tracker); !go_on) return go_on;
        if (step.progress) enter_step_progress(launch.tracker, *step.progress);
        if (auto done = step.run(launch); !done) return done;
    }
    return {};
}

}  // namespace hadrel
