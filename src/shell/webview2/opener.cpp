#include "shell/webview2/opener.hpp"

#include <windows.h>

#include <fmt/format.h>
#include <shellapi.h>

#include "host/windows/wide_text.hpp"
#include "net/url.hpp"

namespace hadrel::shell::webview2 {

std::expected<void, std::string> open_in_browser(std::string_view url) {
    // The URL reader takes only absolute http and https URLs and gives their serialised form.
    auto parsed = net::parse_request_url(url);
    if (!parsed) return std::unexpected(fmt::format("the opener takes http and https addresses only: {}", url));
    const std::wstring target = host::widen(parsed->text);
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32.
    if (result <= 32) return std::unexpected(fmt::format("cannot open {} (error {})", parsed->text, result));
    return {};
}

}  // namespace hadrel::shell::webview2
