#include "host/file_io.hpp"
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

}  // namespace

Expected<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_to(path, bytes);
}

Expected<void> move_durably(const std::filesystem::path& from, const std::filesystem::path& to, SyncObserver* observer) {
    // A write-through move returns once the move is on the disk. Replacing is for files only: the
    // flag fails the move of a folder.
    const DWORD attributes = GetFileAttributesW(from.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (folder ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (!MoveFileExW(from.c_str(), to.c_str(), flags)) return std::unexpected(last_error());
    if (observer) {
        observer->moved(from, to);
        observer->folder_synced(to.parent_path());
    }
    return {};
}

Expected<void> create_dirs(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return std::unexpected(launcher_error_from_io(ec));
    if (!std::filesystem::is_directory(path, ec))
        return std::unexpected(launcher_error_from_io(win32_error(ERROR_DIRECTORY)));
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
