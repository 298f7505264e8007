#pragma once
// The system's open-file dialog: a title, one existing file, no folders, no filter.

#include <windows.h>

#include <optional>
#include <string>

namespace hadrel::shell::webview2 {

// Modal over the owner; returns the chosen path (UTF-8), or nothing when the user cancels or
// the dialog cannot be shown.
std::optional<std::string> show_open_file_dialog(HWND owner, const std::string& title);

}  // namespace hadrel::shell::webview2
