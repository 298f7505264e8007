#pragma once
// A GUI program started from Explorer has no standard error: there the fatal report would go
// nowhere, so it is shown in a message box as well.

#include <string_view>

namespace hadrel::shell::webview2 {

// Whether the process has a standard error to write to (a console, a file or a pipe).
bool standard_error_attached();

// Shows the report in a message box when standard error goes nowhere; returns once it is closed.
void show_report_unless_written(std::string_view report);

}  // namespace hadrel::shell::webview2
