#include "shell/webview2/failure_text.hpp"

#include <fmt/format.h>

#include "host/windows/wide_text.hpp"

namespace hadrel::shell::webview2 {

std::string system_message(HRESULT code) {
    LPWSTR buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring_view text(buffer ? buffer : L"", length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.remove_suffix(1);
    std::string out = host::narrow(text);
    ::LocalFree(buffer);
    return out;
}

std::string web_view_failure(std::string_view what, HRESULT code) {
    const auto hex = static_cast<unsigned long>(code);
    const std::string message = system_message(code);
    if (message.empty()) return fmt::format("{} (HRESULT 0x{:08X})", what, hex);
    return fmt::format("{}: {} (HRESULT 0x{:08X})", what, message, hex);
}

std::string missing_runtime_failure(std::string_view what, HRESULT code) {
    return fmt::format("{}: the WebView2 runtime is not installed (HRESULT 0x{:08X})", what, static_cast<unsigned long>(code));
}

std::string unwritable_folder_failure(std::string_view what, std::string_view folder, HRESULT code) {
    return fmt::format("{}: its data folder {} cannot be written (HRESULT 0x{:08X})", what, folder, static_cast<unsigned long>(code));
}

std::string held_folder_failure(std::string_view what, std::string_view folder, HRESULT code) {
    return fmt::format("{}: another running copy of the launcher holds its data folder {} (HRESULT 0x{:08X})", what, folder,
                       static_cast<unsigned long>(code));
}

std::string refused_folder_failure(std::string_view what, std::string_view folder, HRESULT code) {
    return fmt::format(
        "{}: the WebView2 runtime refused its data folder {} (HRESULT 0x{:08X}); start the launcher again, "
        "and if it fails the same way, restart Windows or delete that folder, which holds only the web view's own data",
        what, folder, static_cast<unsigned long>(code));
}

}  // namespace hadrel::shell::webview2
