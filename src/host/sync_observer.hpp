#pragma once
// Sees each step that makes a write survive a power cut, as it succeeds. The program passes none;
// a test passes one to learn that, and in which order, the steps were taken.

#include <filesystem>

namespace hadrel::host {

class SyncObserver {
public:
    virtual ~SyncObserver() = default;
    // The file's content reached the disk.
    virtual void file_synced(const std::filesystem::path& file) = 0;
    // An entry was moved to a new name.
    virtual void moved(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // The folder's names (entries made, moved or removed in it) reached the disk. On Windows a
    // move that writes through counts as this for the folder it moved into.
    virtual void folder_synced(const std::filesystem::path& folder) = 0;
};

}  // namespace hadrel::host
