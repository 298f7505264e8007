#pragma once
// The page side of the bridge: the script that defines window.__HADREL__ before any page script
// runs (top frame only), speaking the messages of bridge_protocol.hpp over the web view's script
// message handler, which answers each message with a promise.

#include <string_view>

namespace hadrel::shell {

// The handler the script posts to: window.webkit.messageHandlers.<name>.
inline constexpr std::string_view kBridgeHandlerName = "hadrel";

// The script's source text.
std::string_view bridge_script();

// The body of the function the shell calls with one argument, `batch` (the event batch JSON as a
// string), to hand events to the page's listeners. The payloads arrive as data, never as code.
std::string_view event_delivery_body();

}  // namespace hadrel::shell
