#pragma once
// A file read piece by piece from start to end. Only a regular file on disk is opened, and the
// open never waits: a FIFO, a device or a socket under the name is refused, not read. Failures
// are "IO_ERROR" with the system's text ("Is a directory" for a folder, "Not a regular file" for
// anything else that is no file).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/error.hpp"
#include "host/native_handle.hpp"

namespace hadrel::host {

class FileReader {
public:
    static Expected<FileReader> open(const std::filesystem::path& path);

    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // Fills the front of `buffer`; 0 at the end of the file.
    Expected<std::size_t> read(std::span<char> buffer);

    enum class SeekFrom { start, current, end };
    // Moves the read position; the new position from the start.
    Expected<std::uint64_t> seek(std::int64_t offset, SeekFrom from);

private:
    explicit FileReader(NativeHandle handle) : handle_(handle) {}
    NativeHandle handle_;
};

}  // namespace hadrel::host
