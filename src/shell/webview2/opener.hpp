#pragma once
// Opens a web address in the user's browser. Only http and https addresses are opened: a page
// must not start programs or open local files through it.

#include <expected>
#include <string>
#include <string_view>

namespace hadrel::shell::webview2 {

// Fails with the reason when the address is refused or the browser cannot be started.
std::expected<void, std::string> open_in_browser(std::string_view url);

}  // namespace hadrel::shell::webview2
