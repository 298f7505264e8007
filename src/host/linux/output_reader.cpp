// The stop's signal of an output reader: an eventfd; the process's end: its pidfd.

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "host/linux/errno_error.hpp"
#include "host/linux/process_state.hpp"
#include "host/output_reader.hpp"

namespace hadrel::host {

std::expected<NativeHandle, std::error_code> OutputReader::make_stop_signal() {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return std::unexpected(errno_code(errno));
    return fd;
}

void OutputReader::close_stop_signal(NativeHandle handle) noexcept {
    ::close(handle);
}

void OutputReader::StopSignal::operator()() const noexcept {
    const std::uint64_t one = 1;
    // Cannot fail but for a counter near its end, which a single stop never brings.
    [[maybe_unused]] const ssize_t written = ::write(handle, &one, sizeof one);
}

NativeHandle OutputReader::end_signal() const {
    return process_.state_->pidfd;
}

}  // namespace hadrel::host
