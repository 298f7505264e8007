#pragma once
// A launch as a list of steps run in order by one runner, which enters each step's progress phase
// and stops the launch when its cancel flag is found raised between two steps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "download/progress.hpp"
#include "launch/launch_context.hpp"

namespace hadrel {

// Where a step's progress starts: the phase with its total, the file label, and what already
// counts as loaded.
struct StepProgress {
    std::string_view phase;
    std::uint64_t total = 0;
    std::string file;
    std::uint64_t loaded = 0;
};

struct LaunchStep {
    Expected<void> (*run)(LaunchContext& launch);
    // Entered before the step runs. None: the step keeps the phase it finds, or its downloads
    // enter their own.
    std::optional<StepProgress> progress = std::nullopt;
};

// "CANCELLED" ("Запуск отменён") when the launch's cancel flag is raised.
Expected<void> cancel_checkpoint(const ProgressTracker& tracker);

// Runs the steps in order until one fails, and returns its error. Before each step but the first
// the cancel flag is checked; then the step's progress is entered.
Expected<void> run_launch_steps(LaunchContext& launch, std::span<const LaunchStep> steps);

}  // namespace hadrel
