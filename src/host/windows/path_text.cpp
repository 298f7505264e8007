#include "host/path_text.hpp"

#include <windows.h>

#include "host/windows/wide_text.hpp"

namespace hadrel::host {

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
    return narrow(path.native());
}

std::optional<std::string> path_to_utf8(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    return narrow(wide);
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(widen(text));
}

}  // namespace hadrel::host
