#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "host/process.hpp"
#include "host/linux/errno_error.hpp"

namespace hadrel::host {
namespace {

// SIGPIPE is held back while this thread writes, so a child that closed its input makes the write
// fail with EPIPE instead of ending the launcher.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;
    ~SigpipeHeld() {
        if (!was_pending_) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_;
    sigset_t old_;
    bool was_pending_ = false;
};

}  // namespace

void PipeReader::close() {
    if (handle_ != kNoHandle) ::close(handle_);
    handle_ = kNoHandle;
}

std::expected<std::size_t, std::error_code> PipeReader::read(std::span<char> buffer) {
    for (;;) {
        const ssize_t n = ::read(handle_, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(errno_code(errno));
    }
}

std::expected<bool, std::error_code> PipeReader::wait_readable(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{handle_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX)));
        if (r > 0) return true;  // data, end of stream (POLLHUP) or an error the next read reports
        if (r == 0) return false;
        if (errno != EINTR) return std::unexpected(errno_code(errno));
    }
}

void PipeWriter::close() {
    if (handle_ != kNoHandle) ::close(handle_);
    handle_ = kNoHandle;
}

std::expected<void, std::error_code> PipeWriter::write_all(std::string_view bytes) {
    SigpipeHeld held;
    while (!bytes.empty()) {
        const ssize_t n = ::write(handle_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_code(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace hadrel::host
