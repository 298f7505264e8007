#pragma once
// A launch as a list of steps run in order by one runner, which enters each step's progress phase
// and stops the launch when its cancel flag is found raised before a step that checks it.

#include <cstdint>
#include <expected>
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

// Whether the launch's cancel flag is looked at before a step: the launch's two checkpoints sit
// before the downloads and before the Java (a step may also check within itself).
enum class CancelPoint { none, checkpoint };

struct LaunchStep {
    // The step's name, as the runner's failure, the launch's log line of a failure and the tests
    // call it.
    std::string_view name;
    Expected<void> (*run)(LaunchContext& launch) = nullptr;
    // Entered before the step runs. None: the step keeps the phase it finds, or its downloads
    // enter their own.
    std::optional<StepProgress> progress = std::nullopt;
    CancelPoint cancel = CancelPoint::none;
};

// The step a launch ended at, and why: its own error, or "CANCELLED" found at its checkpoint.
struct LaunchStepFailure {
    std::string_view step;
    LauncherError error;
};

// "CANCELLED" ("Запуск отменён") when the launch's stop is requested.
Expected<void> cancel_checkpoint(const ProgressTracker& tracker);

// Runs the steps in order until one fails, and returns its failure. Before a checkpoint the
// cancel flag is looked at; then the step's progress is entered.
std::expected<void, LaunchStepFailure> run_launch_steps(LaunchContext& launch, std::span<const LaunchStep> steps);

}  // namespace hadrel
