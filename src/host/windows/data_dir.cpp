#include "host/data_dir.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace hadrel::host {
namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &raw);
    std::optional<std::filesystem::path> out;
    if (SUCCEEDED(hr) && raw) out = std::filesystem::path(raw);
    CoTaskMemFree(raw);
    return out;
}

// The folder the environment names (APPDATA, LOCALAPPDATA: the same folders, as the system sets
// them for every process), else the known folder itself. An unset, empty or relative value is
// not taken.
std::optional<std::filesystem::path> named_or_known_folder(const wchar_t* variable, REFKNOWNFOLDERID id) {
    if (const wchar_t* value = _wgetenv(variable); value && *value) {
        std::filesystem::path named(value);
        if (named.is_absolute()) return named;
    }
    return known_folder(id);
}

}  // namespace

std::optional<std::filesystem::path> user_data_dir() {
    return named_or_known_folder(L"APPDATA", FOLDERID_RoamingAppData);
}

// Windows protects secrets with the user's own data protection; no key file is kept.
std::optional<std::filesystem::path> user_secret_dir() {
    return named_or_known_folder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
}

}  // namespace hadrel::host
