#include "shell/webview2/webview2_loader.hpp"

#include <filesystem>
#include <fmt/format.h>
#include <system_error>

#include "host/windows/wide_text.hpp"

namespace hadrel::shell::webview2 {
namespace {

std::string os_error_text(DWORD code) {
    const std::error_code ec(static_cast<int>(code), std::system_category());
    return fmt::format("{} (os error {})", ec.message(), code);
}

std::filesystem::path program_folder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::expected<CreateEnvironmentFunction, std::string> load_webview2_loader() {
    const std::filesystem::path folder = program_folder();
    if (folder.empty()) return std::unexpected("cannot find the program's folder: " + os_error_text(::GetLastError()));
    const std::filesystem::path dll = folder / kLoaderFileName;
    // A full path, and the DLL's own dependencies looked up beside it, never in the current folder.
    HMODULE module = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return std::unexpected(fmt::format("cannot load {}: {}", host::narrow(dll.native()), os_error_text(::GetLastError())));
    FARPROC address = ::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions");
    if (!address) {
        const DWORD error = ::GetLastError();
        ::FreeLibrary(module);
        return std::unexpected(fmt::format("{} has no CreateCoreWebView2EnvironmentWithOptions: {}",
                                           host::narrow(dll.native()), os_error_text(error)));
    }
    return reinterpret_cast<CreateEnvironmentFunction>(reinterpret_cast<void*>(address));
}

}  // namespace hadrel::shell::webview2
