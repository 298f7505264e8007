#pragma once
// The web view's own data folder (its cache and storage) and whether it can be written.

#include <windows.h>

#include <optional>
#include <string>

namespace hadrel::shell::webview2 {

// The local application-data folder joined with the application's identifier; where the known
// folder cannot be had, LOCALAPPDATA, else the temporary folder. Never the runtime's default
// beside the program, which under Program Files cannot be written.
std::optional<std::wstring> web_view_data_folder();

// Whether a file can be made in the folder (made first, with its parents, where it is missing, as
// the runtime would): S_OK, else the error.
HRESULT folder_write_check(const std::wstring& folder);

}  // namespace hadrel::shell::webview2
