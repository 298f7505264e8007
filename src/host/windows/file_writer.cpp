#include "host/file_writer.hpp"
#include "host/windows/win32_error.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace hadrel::host {
Expected<FileWriter> FileWriter::create(const std::filesystem::path& path, bool) {
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
    return FileWriter(h);
}

Expected<FileWriter> FileWriter::create_new(const std::filesystem::path& path) {
    // CREATE_NEW fails when anything has the name, a link or junction included.
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
    return FileWriter(h);
}

FileWriter::FileWriter(FileWriter&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

FileWriter::~FileWriter() {
    if (handle_ != kNoHandle) ::CloseHandle(handle_);
}

Expected<void> FileWriter::write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
        if (!::WriteFile(handle_, bytes.data(), want, &written, nullptr)) return std::unexpected(last_error());
        bytes.remove_prefix(written);
    }
    return {};
}

Expected<void> FileWriter::sync() {
    if (!::FlushFileBuffers(handle_)) return std::unexpected(last_error());
    return {};
}

Expected<void> FileWriter::close() {
    if (handle_ == kNoHandle) return {};
    if (!::CloseHandle(std::exchange(handle_, kNoHandle))) return std::unexpected(last_error());
    return {};
}

}  // namespace hadrel::host
