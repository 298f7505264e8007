#include "host/file_reader.hpp"
#include "host/linux/errno_error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace hadrel::host {
Expected<FileReader> FileReader::open(const std::filesystem::path& path) {
    // Non-blocking, so that a FIFO under the name cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::unexpected(errno_error(errno));
    FileReader reader(fd);
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0) return std::unexpected(errno_error(errno));
    if (S_ISDIR(metadata.st_mode)) return std::unexpected(errno_error(EISDIR));
    if (!S_ISREG(metadata.st_mode)) return std::unexpected(not_regular_file_error());
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return reader;
}

FileReader::FileReader(FileReader&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) ::close(handle_);
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

FileReader::~FileReader() {
    if (handle_ != kNoHandle) ::close(handle_);
}

Expected<std::size_t> FileReader::read(std::span<char> buffer) {
    for (;;) {
        const ssize_t n = ::read(handle_, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(errno_error(errno));
    }
}

Expected<std::uint64_t> FileReader::seek(std::int64_t offset, SeekFrom from) {
    const int whence = from == SeekFrom::start ? SEEK_SET : from == SeekFrom::current ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(handle_, static_cast<off_t>(offset), whence);
    if (at < 0) return std::unexpected(errno_error(errno));
    return static_cast<std::uint64_t>(at);
}

}  // namespace hadrel::host
