#include "host/environment.hpp"

#include <windows.h>

#include <string>

namespace hadrel::host {
namespace {

std::optional<std::wstring> wide_value(const char* name) {
    std::wstring wide_name;
    for (const char* c = name; *c; ++c) wide_name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    ::SetLastError(ERROR_SUCCESS);
    DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
    }
    std::wstring value(n, L'\0');
    n = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), n);
    value.resize(n);
    return value;
}

}  // namespace

std::optional<std::string> env_text(const char* name) {
    auto wide = wide_value(name);
    if (!wide) return std::nullopt;
    if (wide->empty()) return std::string();
    // Unpaired surrogates are not Unicode: such a value counts as unset.
    const int size = static_cast<int>(wide->size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide->data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide->data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::optional<std::filesystem::path> env_path(const char* name) {
    auto wide = wide_value(name);
    if (!wide) return std::nullopt;
    return std::filesystem::path(std::move(*wide));
}

}  // namespace hadrel::host
