#pragma once
// The page side of the bridge: the script that defines window.__HADREL__ before any page script
// runs (top frame only), speaking the messages of bridge_protocol.hpp. One script for every shell;
// only the way a message reaches the shell and its answer comes back differs by web view.

#include <string>
#include <string_view>

namespace hadrel::shell {

enum class BridgeTransport {
    // WebKitGTK: window.webkit.messageHandlers.<kBridgeHandlerName>.postMessage(text) answers with
    // a promise of the answer text; event batches arrive through event_delivery_body().
    webkit_reply,
    // WebView2: window.chrome.webview.postMessage carries the posted-call envelope of
    // bridge_protocol.hpp; answers and event batches come back as web messages (strings).
    posted_messages,
};

// The handler the WebKit script posts to: window.webkit.messageHandlers.<name>.
inline constexpr std::string_view kBridgeHandlerName = "hadrel";

// The script's source text for the given transport.
std::string bridge_script(BridgeTransport transport);

// WebKit only: the body of the function the shell calls with one argument, `batch` (the event
// batch JSON as a string), to hand events to the page's listeners. The payloads arrive as data,
// never as code.
std::string_view event_delivery_body();

}  // namespace hadrel::shell
