#pragma once
// The machine queries behind get_prerequisites. On Windows they run PowerShell with fixed
// scripts; elsewhere the answer comes from what the host layer tells (no Visual C++ runtime exists
// there; on Linux the adapter comes from the kernel's display devices, the web view is WebKitGTK).

#include <chrono>
#include <string>
#include <string_view>

#include "host/platform.hpp"
#include "host/process.hpp"
#include "system/prerequisites_rules.hpp"

namespace hadrel {

inline constexpr std::chrono::milliseconds kQueryTimeLimit{20000};

// powershell -NoProfile -NonInteractive -Command <script>: output piped, error and input on the
// null device, no console window.
host::ProcessSpec powershell_spec(std::string_view script);

// Runs the process and returns all its standard output, or nothing when it cannot be started, fails
// to be waited for or is still running at the time limit (it is then killed).
std::optional<std::string> run_for_output(const host::ProcessSpec& spec, std::chrono::milliseconds limit);

// The script's output decoded (invalid UTF-8 as U+FFFD) and trimmed of Unicode white space; ""
// on any failure.
std::string run_powershell(std::string_view script, std::chrono::milliseconds limit = kQueryTimeLimit);
// Whether the WebView2 script printed "yes"; false on any failure.
bool probe_webview2(std::chrono::milliseconds limit = kQueryTimeLimit);

// The three queries through PowerShell, one after the other.
Prerequisites check_prerequisites_with_powershell(std::chrono::milliseconds limit = kQueryTimeLimit);
// What the host layer tells of the display adapter and the web view; no Visual C++ runtime.
Prerequisites check_prerequisites_from_host_facts();
// The answer on `platform`: PowerShell on Windows, the host's facts elsewhere.
Prerequisites check_prerequisites(const host::TargetPlatform& platform);

}  // namespace hadrel
