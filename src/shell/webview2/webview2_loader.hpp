#pragma once
// Microsoft's WebView2 loader, WebView2Loader.dll, shipped beside the program. The SDK's static
// loader library is built for Microsoft's compiler and runtime and does not link with mingw-w64,
// so the DLL is loaded at start, from the program's own folder only.

#include <expected>
#include <string>

#include "shell/webview2/webview2_api.hpp"

namespace hadrel::shell::webview2 {

using CreateEnvironmentFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                           ICoreWebView2EnvironmentOptions* options,
                                                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

inline constexpr const wchar_t* kLoaderFileName = L"WebView2Loader.dll";

// The loader's CreateCoreWebView2EnvironmentWithOptions. The DLL stays loaded for the life of
// the process: the environment it makes depends on it.
std::expected<CreateEnvironmentFunction, std::string> load_webview2_loader();

}  // namespace hadrel::shell::webview2
