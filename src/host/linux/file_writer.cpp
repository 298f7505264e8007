#include "host/file_writer.hpp"
#include "host/linux/errno_error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace hadrel::host {
Expected<FileWriter> FileWriter::create(const std::filesystem::path& path, bool executable) {
    const mode_t mode = executable ? 0755 : 0644;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return std::unexpected(errno_error(errno));
    FileWriter writer(fd);
    // A file that was there keeps its old mode unless we set it.
    if (executable && ::fchmod(fd, mode) != 0) return std::unexpected(errno_error(errno));
    return writer;
}

Expected<FileWriter> FileWriter::create_new(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(errno_error(errno));
    return FileWriter(fd);
}

FileWriter::FileWriter(FileWriter&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

FileWriter::~FileWriter() {
    if (handle_ != kNoHandle) ::close(handle_);
}

Expected<void> FileWriter::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(handle_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_error(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Expected<void> FileWriter::sync() {
    if (::fsync(handle_) != 0) return std::unexpected(errno_error(errno));
    return {};
}

Expected<void> FileWriter::close() {
    if (handle_ == kNoHandle) return {};
    if (::close(std::exchange(handle_, kNoHandle)) != 0) return std::unexpected(errno_error(errno));
    return {};
}

}  // namespace hadrel::host
