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

// "{what}: its data folder {folder} cannot be written (HRESULT 0x80070002)": the code is the
// creation's, whatever the loader made of the runtime's own.
std::string unwritable_folder_failure(std::string_view what, std::string_view folder, HRESULT code);

// "{what}: another running copy of the launcher holds its data folder {folder} (HRESULT
// 0x8007139F)": the runtime shares a data folder only among web views made with the same options.
std::string held_folder_failure(std::string_view what, std::string_view folder, HRESULT code);

// "{what}: the WebView2 runtime refused its data folder {folder} (HRESULT 0x8007139F); ...": the
// same refusal when no other copy is known to run, with what the user can try.
std::string refused_folder_failure(std::string_view what, std::string_view folder, HRESULT code);

}  // namespace hadrel::shell::webview2
