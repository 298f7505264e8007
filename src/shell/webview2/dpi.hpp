#pragma once
// The DPI queries the window needs. The per-window and per-monitor functions arrived with later
// Windows versions (user32's with Windows 10 1607, shcore's GetDpiForMonitor with 8.1), so they are
// looked up at run time; where one is missing the system's DPI stands in.

#include <windows.h>

namespace hadrel::shell::webview2 {

// The DPI of the primary screen as the process sees it.
UINT system_dpi();
// The DPI of the window (of the monitor it is on).
UINT window_dpi(HWND window);
// The DPI of the monitor.
UINT monitor_dpi(HMONITOR monitor);
// GetSystemMetrics's value at that DPI.
int system_metric_for_dpi(int index, UINT dpi);

}  // namespace hadrel::shell::webview2
