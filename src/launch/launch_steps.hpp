#pragma once
// A launch as a list of steps run in order by one runner, which enters each step's progress phase
// and stops the launch when its cancel flag is found raised before a step that checks it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "download/progress.hpp"
#include "launch/launch_context.hpp"

namespace hadrel {

// Where a step's progress starts: the phase with its total, the file label, and what already
// counts as loaded.
struct StepProgress {
    ProgressPhase phase;
    std::uint64_t total = 0;
    std::string file;
    std::uint64_t loaded = 0;

    // The start phase at this step.
    static StepProgress at(StartStep step);
};

struct LaunchStep {
    Expected<void> (*run)(LaunchContext& launch);
    // Entered before the step runs. None: the step keeps the phase it finds, or its downloads
    // enter their own.
    std::optional<StepProgress> progress = std::nullopt;
    // The launch's cancel flag is looked at before this step (the launch's two checkpoints: before
    // the downloads and before the Java; a step may also check within itself).
    bool cancel_point = false;
};

// "CANCELLED" ("Запуск отменён") when the launch's stop is requested.
Expected<void> cancel_checkpoint(const ProgressTracker& tracker);

// Runs the steps in order until one fails, and returns its error. Before a cancel point the cancel
// flag is checked; then the step's progress is entered.
Expected<void> run_launch_steps(LaunchContext& launch, std::span<const LaunchStep> steps);

}  // namespace hadrel
