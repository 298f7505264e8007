#include "host/file_io.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/linux/errno_error.hpp"
#include "host/linux/folder_sync.hpp"
#include "host/linux/owned_fd.hpp"

namespace hadrel::host {
namespace {

Expected<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_error(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Expected<void> write_to(const std::filesystem::path& path, std::string_view bytes) {
    OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return std::unexpected(errno_error(errno));
    if (auto w = write_all(fd.get(), bytes); !w) return w;
    if (::close(fd.release()) != 0) return std::unexpected(errno_error(errno));
    return {};
}

}  // namespace

Expected<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_to(path, bytes);
}

Expected<void> sync_folder(const std::filesystem::path& folder, SyncObserver* observer) {
    OwnedFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(errno_error(errno));
    if (::fsync(fd.get()) != 0) return std::unexpected(errno_error(errno));
    if (observer) observer->folder_synced(folder);
    return {};
}

Expected<void> move_durably(const std::filesystem::path& from, const std::filesystem::path& to, SyncObserver* observer) {
    if (auto moved = move_entry(from, to); !moved) return moved;
    if (observer) observer->moved(from, to);
    // The rename lives in the folder's own data until that is synced.
    return sync_folder(to.parent_path(), observer);
}

Expected<void> move_entry(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno_error(errno));
    return {};
}

Expected<void> remove_tree(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) return std::unexpected(launcher_error_from_io(ec));
    return {};
}

Expected<void> create_dirs(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return std::unexpected(launcher_error_from_io(ec));
    // create_directories reports no error when the path exists as a file.
    if (!std::filesystem::is_directory(path, ec))
        return std::unexpected(launcher_error_from_io(std::make_error_code(std::errc::not_a_directory)));
    return {};
}

std::error_code create_folder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return errno_code(errno);
    return {};
}

Expected<void> remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(errno_error(errno));
    return {};
}

Expected<std::uint64_t> entry_size(const std::filesystem::path& path) {
    struct ::stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(errno_error(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace hadrel::host
