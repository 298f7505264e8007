#pragma once
// The start-up of the window program, whichever shell hosts it.

#include <string>
#include <string_view>

#include "shell/program_options.hpp"
#include "shell/shell.hpp"

namespace hadrel::shell {

inline constexpr int kFatalExitStatus = 101;

// "error while running Hadrel Launcher: {}": the fatal report of a failure so described.
std::string fatal_report(std::string_view description);
// Writes the fatal report on standard error; returns the fatal exit status.
int report_fatal(std::string_view description);

// Builds the state and the dispatcher, hands them to the shell and runs it. Ends the process:
// 0 once the window has closed, the fatal status when the window could not be made.
[[noreturn]] void run_launcher(Shell& shell, const ProgramOptions& options);

}  // namespace hadrel::shell
