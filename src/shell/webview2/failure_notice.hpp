#pragma once
// A GUI program started from Explorer has no standard error: there, or where standard error takes
// nothing, the fatal report would go nowhere, so it is shown in a message box instead.

#include <string_view>

namespace hadrel::shell::webview2 {

// Shows the report in a message box; returns once it is closed. Never throws.
void show_report(std::string_view report) noexcept;

// For an exception that reached a call from the runtime or the system, where it must not pass:
// ends the program with the fatal report, written or shown. Call it from a catch block only.
[[noreturn]] void end_after_escaped_exception() noexcept;

}  // namespace hadrel::shell::webview2
