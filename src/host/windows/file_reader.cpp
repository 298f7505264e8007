#include "host/file_reader.hpp"
#include "host/windows/win32_error.hpp"

#include <windows.h>

#include <utility>

namespace hadrel::host {
Expected<FileReader> FileReader::open(const std::filesystem::path& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
    FileReader reader(h);
    // Only a file on disk is read: a pipe, a console or another device could block the read.
    if (GetFileType(h) != FILE_TYPE_DISK) return std::unexpected(not_regular_file_error());
    return reader;
}

FileReader::FileReader(FileReader&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

FileReader::~FileReader() {
    if (handle_ != kNoHandle) CloseHandle(handle_);
}

Expected<std::size_t> FileReader::read(std::span<char> buffer) {
    DWORD n = 0;
    const DWORD chunk = buffer.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(buffer.size());
    if (!ReadFile(handle_, buffer.data(), chunk, &n, nullptr)) return std::unexpected(last_error());
    return static_cast<std::size_t>(n);
}

Expected<std::uint64_t> FileReader::seek(std::int64_t offset, SeekFrom from) {
    const DWORD method = from == SeekFrom::start ? FILE_BEGIN : from == SeekFrom::current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(handle_, distance, &at, method)) return std::unexpected(last_error());
    return static_cast<std::uint64_t>(at.QuadPart);
}

}  // namespace hadrel::host
