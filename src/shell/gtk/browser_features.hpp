#pragma once
// The web view as an application's window, not a browser's, on Linux.

#include <webkit2/webkit2.h>

namespace hadrel::shell::gtk {

// No browser menu (WebKit's offers Back, Forward, Stop and Reload, and a reload would empty the
// console and the launch's progress, which live only in the page), also none in text fields. Text
// fields keep typing and their editing keys, undo and redo among them.
void turn_off_browser_features(WebKitWebView* view);

}  // namespace hadrel::shell::gtk
