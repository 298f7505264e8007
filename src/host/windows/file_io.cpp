#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/windows/owned_handle.hpp"
#include "host/windows/win32_error.hpp"

#include <windows.h>

#include <string>

namespace hadrel::host {
namespace {

Expected<void> write_to(const std::filesystem::path& path, std::string_view bytes) {
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return std::unexpected(last_error());
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) return std::unexpected(last_error());
        bytes.remove_prefix(written);
    }
    return {};
}

Expected<void> move_with(const std::filesystem::path& from, const std::filesystem::path& to, DWORD flags) {
    // Replacing is for files only: the flag fails the move of a folder.
    const DWORD attributes = GetFileAttributesW(from.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!MoveFileExW(from.c_str(), to.c_str(), flags | (folder ? 0 : MOVEFILE_REPLACE_EXISTING)))
        return std::unexpected(last_error());
    return {};
}

// One folder made, or found there already; anything else under its name is ERROR_DIRECTORY.
DWORD make_folder(const std::filesystem::path& path) {
    if (::CreateDirectoryW(path.c_str(), nullptr)) return ERROR_SUCCESS;
    const DWORD code = ::GetLastError();
    if (code != ERROR_ALREADY_EXISTS) return code;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_SUCCESS : ERROR_DIRECTORY;
}

}  // namespace

Expected<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_to(path, bytes);
}

Expected<void> move_entry(const std::filesystem::path& from, const std::filesystem::path& to) {
    return move_with(from, to, 0);
}

Expected<void> move_durably(const std::filesystem::path& from, const std::filesystem::path& to, SyncObserver* observer) {
    // A write-through move returns once the move is on the disk.
    if (auto moved = move_with(from, to, MOVEFILE_WRITE_THROUGH); !moved) return moved;
    if (observer) {
        observer->moved(from, to);
        observer->folder_synced(to.parent_path());
    }
    return {};
}

// The system's own calls, not the C runtime's: every failure keeps the system's code (the C
// runtime's errno would show access denied as 13, a file in the way as 20).
Expected<void> create_dirs(const std::filesystem::path& path) {
    DWORD code = make_folder(path);
    const std::filesystem::path parent = path.parent_path();
    if (code == ERROR_PATH_NOT_FOUND && !parent.empty() && parent != path) {
        if (auto made = create_dirs(parent); !made) return made;
        code = make_folder(path);
    }
    if (code != ERROR_SUCCESS) return std::unexpected(launcher_error_from_io(win32_error(code)));
    return {};
}

// The system's own calls, as for create_dirs: a file in use is the system's sharing violation (32)
// or, for a running program, access denied (5), not the C runtime's EACCES (13).
Expected<void> remove_tree(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        return std::unexpected(launcher_error_from_io(win32_error(code)));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return remove_file(path);
    // A link to a folder (a reparse point) goes itself; its target's content stays.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        auto listing = list_folder(path);
        if (!listing) return std::unexpected(listing.error());
        for (const auto& entry : listing->entries)
            if (auto removed = remove_tree(entry.path()); !removed) return removed;
        if (listing->error) return std::unexpected(launcher_error_from_io(*listing->error));
    }
    if (!::RemoveDirectoryW(path.c_str())) return std::unexpected(last_error());
    return {};
}

std::error_code create_folder(const std::filesystem::path& path) {
    if (!::CreateDirectoryW(path.c_str(), nullptr)) return last_error_code();
    return {};
}

Expected<void> remove_file(const std::filesystem::path& path) {
    if (!DeleteFileW(path.c_str())) return std::unexpected(last_error());
    return {};
}

Expected<std::uint64_t> entry_size(const std::filesystem::path& path) {
    // The attributes of the name itself: a link reports its own size, not its target's.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::unexpected(last_error());
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace hadrel::host
