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

}  // namespace

std::optional<std::filesystem::path> user_data_dir() { return known_folder(FOLDERID_RoamingAppData); }

// Windows protects secrets with the user's own data protection; no key file is kept.
std::optional<std::filesystem::path> user_secret_dir() { return known_folder(FOLDERID_LocalAppData); }

}  // namespace hadrel::host
