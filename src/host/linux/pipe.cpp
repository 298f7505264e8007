#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "host/pipe_wait.hpp"
#include "host/process.hpp"
#include "host/linux/errno_error.hpp"
#include "host/linux/sigpipe_held.hpp"

namespace hadrel::host {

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
    auto woken = wait_pipe(handle_, {}, timeout);
    if (!woken) return std::unexpected(woken.error());
    return woken->kind == PipeWake::Kind::readable;
}

std::expected<PipeWake, std::error_code> wait_pipe(NativeHandle pipe, std::span<const NativeHandle> others,
                                                   std::optional<std::chrono::milliseconds> timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    std::vector<pollfd> fds;
    fds.reserve(others.size() + 1);
    for (const NativeHandle other : others) fds.push_back({other, POLLIN, 0});  // poll skips a -1
    fds.push_back({pipe, POLLIN, 0});
    for (;;) {
        int wait_ms = -1;
        if (timeout) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
        }
        const int r = ::poll(fds.data(), fds.size(), wait_ms);
        if (r < 0) {
            if (errno != EINTR) return std::unexpected(errno_code(errno));
            continue;
        }
        for (std::size_t i = 0; i < others.size(); ++i)
            if (fds[i].revents != 0) return PipeWake{PipeWake::Kind::signalled, i};
        // Data, the end of the stream (POLLHUP) or an error the next read reports.
        if (fds.back().revents != 0) return PipeWake{PipeWake::Kind::readable};
        if (r == 0 && timeout && Clock::now() >= deadline) return PipeWake{PipeWake::Kind::timed_out};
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
