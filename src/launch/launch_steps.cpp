/*
 * Runs a launch as an ordered list of steps. Each step gets an optional cancel check, then its
 * progress phase, then its function. The first failure stops the run and comes back paired with
 * the step's name.
 */
#include "launch/launch_steps.hpp"

#include <utility>

namespace hadrel {
namespace {

void enter_step_progress(ProgressTracker& tracker, const StepProgress& progress) {
    tracker.start_phase(progress.total, progress.phase);
    tracker.set_file(progress.file);
    // Only a nonzero amount already loaded is added after the phase starts, so a step's bar can
    // begin partway.
    if (progress.loaded != 0) tracker.add_loaded(progress.loaded);
}

}  // namespace

StepProgress StepProgress::at(StartStep step) {
    // The step's enum value is its loaded count within the start phase, out of kStartPhaseTotal.
    return {ProgressPhase::start, kStartPhaseTotal, std::string(kStartPhaseFile), static_cast<std::uint64_t>(step)};
}

Expected<void> cancel_checkpoint(const ProgressTracker& tracker) {
    if (tracker.cancelled()) return std::unexpected(launch_cancelled_error());
    return {};
}

std::expected<void, LaunchStepFailure> run_launch_steps(LaunchContext& launch, std::span<const LaunchStep> steps) {
    for (const LaunchStep& step : steps) {
        // The cancel check comes before the progress phase, so a cancelled launch ends without
        // showing the next step.
        if (step.cancel == CancelPoint::checkpoint)
            if (auto go_on = cancel_checkpoint(launch.tracker); !go_on)
                return std::unexpected(LaunchStepFailure{step.name, std::move(go_on).error()});
        if (step.progress) enter_step_progress(launch.tracker, *step.progress);
        if (auto done = step.run(launch); !done) return std::unexpected(LaunchStepFailure{step.name, std::move(done).error()});
    }
    return {};
}

}  // namespace hadrel
