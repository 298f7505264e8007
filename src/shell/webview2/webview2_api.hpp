#pragma once
// The WebView2 SDK's COM interfaces. Its header comes from the SDK restored outside the clone
// (scripts/webview2-sdk); it also defines the interface identifiers, as selectany constants.

#include <windows.h>

#include <WebView2.h>
