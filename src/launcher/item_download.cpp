/*
 * Drives one item's transfer as a body sink. prepare() runs before the request, on_head and
 * on_chunk run as the response arrives, and finish() turns the recorded state and the transfer's
 * end into one result. A callback failure is kept in failure_ and stops the transfer by returning
 * false, and finish() reports it ahead of the transfer's own error.
 */
#include "launcher/item_download.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <utility>

#include "host/file_io.hpp"
#include "net/error_text.hpp"

namespace hadrel {
namespace {

LauncherError errno_error(int err) { return launcher_error_from_io(std::error_code(err, std::generic_category())); }

}  // namespace

std::filesystem::path part_path_for(const std::filesystem::path& target) {
    // Example: "libs/a.jar" gives "libs/a.jar.part", and a bare "a.jar" gives "a.jar.part".
    return target.parent_path() / (target.filename().string() + ".part");
}

ItemDownload::ItemDownload(const DownloadItem& item, ProgressTracker tracker)
    : item_(item), tracker_(std::move(tracker)), part_(part_path_for(item.path)) {}

ItemDownload::~ItemDownload() { close_part(); }

Expected<void> ItemDownload::prepare() {
    tracker_.set_file(item_.name);
    const std::filesystem::path folder = item_.path.parent_path();
    if (folder.empty()) return {};
    return host::create_dirs(folder);
}

bool ItemDownload::on_head(const net::ResponseHead& head) {
    if (net::is_error_status(head.status)) {
        failure_ = new_launcher_error(ErrorCode::network_error,
                                      fmt::format("{} → {}", item_.name, net::status_error(head.status, head.url).text));
        return false;
    }
    // The file is opened only after a non-error status, so a refused request leaves nothing on
    // disk; O_TRUNC drops bytes an earlier try left behind.
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        failure_ = errno_error(errno);
        return false;
    }
    return true;
}

bool ItemDownload::on_chunk(std::string_view bytes) {
    if (tracker_.cancelled()) {
        cancelled_ = true;
        return false;
    }
    // write may take only part of the range, so the loop resumes at the first unwritten byte and
    // repeats the same range after EINTR.
    for (std::string_view rest = bytes; !rest.empty();) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failure_ = errno_error(errno);
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    sha1_.update(bytes);
    tracker_.loaded->fetch_add(bytes.size());
    return true;
}

void ItemDownload::close_part() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ItemDownload::remove_part() {
    close_part();
    std::error_code ignored;
    std::filesystem::remove(part_, ignored);
}

Expected<void> ItemDownload::finish(const net::TransferEnd& end) {
    // A stop with no recorded failure counts as a cancel; the part file is removed only when
    // on_head got as far as opening it.
    if (cancelled_ || (end.kind == net::TransferEnd::Kind::stopped && !failure_)) {
        if (fd_ >= 0) remove_part();
        return std::unexpected(launch_cancelled_error());
    }
    if (failure_) {
        close_part();
        return std::unexpected(*failure_);
    }
    if (end.kind == net::TransferEnd::Kind::failed) {
        close_part();
        return std::unexpected(launcher_error_from_http(end.error));
    }
    // The descriptor is reset before closing so the destructor will not close it twice; a close
    // error is reported because a late write error can show up there.
    if (::close(std::exchange(fd_, -1)) != 0) return std::unexpected(errno_error(errno));
    const std::string actual = sha1_.hex();
    // An empty expected SHA-1 skips the check; a mismatch deletes the part file so bad bytes never
    // replace the target.
    if (!item_.sha1.empty() && !sha1_equal(item_.sha1, actual)) {
        remove_part();
        return std::unexpected(new_launcher_error(
            ErrorCode::sha1_mismatch, fmt::format("{}: ожидалось {}, получено {}", item_.name, item_.sha1, actual)));
    }
    std::error_code ec;
    std::filesystem::rename(part_, item_.path, ec);
    if (ec) return std::unexpected(launcher_error_from_io(ec));
    return {};
}

}  // namespace hadrel
