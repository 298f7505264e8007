#pragma once
// The web view as an application's window, not a browser's.

#include "shell/webview2/webview2_api.hpp"

namespace hadrel::shell::webview2 {

// No browser menu, no browser key (reload, print, find, zoom, history, developer tools) and no
// zoom by the wheel or a pinch, nor a swipe back. Text fields keep typing and their editing keys
// (cut, copy, paste, select all, undo), which the runtime does not count among its browser keys.
// Settings an older runtime lacks stay as it has them.
void turn_off_browser_features(ICoreWebView2Settings* settings);

}  // namespace hadrel::shell::webview2
