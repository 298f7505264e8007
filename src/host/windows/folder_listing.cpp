#include "host/folder_listing.hpp"
#include "host/windows/win32_error.hpp"

#include <windows.h>

#include <string_view>

namespace hadrel::host {
namespace {

// A search handle, closed with its owner (FindClose, not CloseHandle).
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (valid()) ::FindClose(h_);
    }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

}  // namespace

// The system's own search, not the C runtime's: its errors come with the system's code (a file
// where the folder should be is the system's "path not found" or "directory name is invalid"
// here, never errno's ENOTDIR under a Windows number).
Expected<FolderListing> list_folder(const std::filesystem::path& folder) {
    WIN32_FIND_DATAW found{};
    const FindHandle search(::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                               nullptr, 0));
    if (!search.valid()) return std::unexpected(last_error());
    FolderListing listing;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // An entry that went between the search and this look is listed all the same, as a
        // directory iterator lists it; its reader meets its absence.
        std::error_code gone;
        listing.entries.emplace_back(folder / name, gone);
    } while (::FindNextFileW(search.get(), &found));
    if (const DWORD code = ::GetLastError(); code != ERROR_NO_MORE_FILES) listing.error = win32_error(code);
    return listing;
}

}  // namespace hadrel::host
