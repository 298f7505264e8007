#pragma once
// How every program of the launcher ends: the fatal report and its status, written once here.

#include <string>
#include <string_view>

namespace hadrel::shell {

inline constexpr int kFatalExitStatus = 101;

// "error while running Hadrel Launcher: {}": the fatal report of a failure so described.
std::string fatal_report(std::string_view description);
// Writes the fatal report on standard error; false when standard error is missing or took nothing.
// Never throws for the write.
bool write_fatal_report(std::string_view description);
// Writes the fatal report on standard error, where there is one; returns the fatal exit status.
int report_fatal(std::string_view description);

// Ends the process with the status once its output is written. No destructor runs: commands may
// still be running (a launch waits for the game), and they must not keep an ended program alive.
[[noreturn]] void end_program(int status);

}  // namespace hadrel::shell
