#include "shell/webview2/data_folder.hpp"

#include <filesystem>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace hadrel::shell::webview2 {

std::optional<std::wstring> web_view_data_folder() {
    constexpr const wchar_t* kIdentifier = L"com.hadrel.launcher";
    PWSTR raw = nullptr;
    std::optional<std::filesystem::path> base;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw)) && raw && *raw) base = raw;
    ::CoTaskMemFree(raw);
    if (!base) {
        std::wstring value(32768, L'\0');
        const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
        if (n > 0 && n < value.size()) base = value.substr(0, n);
    }
    if (!base) {
        std::wstring value(MAX_PATH + 1, L'\0');
        const DWORD n = ::GetTempPathW(static_cast<DWORD>(value.size()), value.data());
        if (n > 0 && n < value.size()) base = value.substr(0, n);
    }
    if (!base) return std::nullopt;
    return (*base / kIdentifier).native();
}

HRESULT folder_write_check(const std::wstring& folder) {
    // Its own answer does not matter (the folder may be there already): the file below tells.
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring probe = folder + L"\\hadrel-write-check-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    ::CloseHandle(file);
    return S_OK;
}

}  // namespace hadrel::shell::webview2
