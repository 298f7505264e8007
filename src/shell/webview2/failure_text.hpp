#pragma once
// The texts of the fatal reports the window makes when the web view cannot be had.

#include <windows.h>

#include <string>
#include <string_view>

namespace hadrel::shell::webview2 {

// The system's message for the code, without its line break ("" when it has none).
std::string system_message(HRESULT code);

// "{what}: {system message} (HRESULT 0x8007000E)".
std::string web_view_failure(std::string_view what, HRESULT code);

// "{what}: the WebView2 runtime is not installed (HRESULT 0x80070002)": for a creation that failed
// when the loader finds no runtime.
std::string missing_runtime_failure(std::string_view what, HRESULT code);

}  // namespace hadrel::shell::webview2
