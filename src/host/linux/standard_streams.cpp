#include "host/standard_streams.hpp"

#include <unistd.h>

#include <cerrno>

#include "host/linux/sigpipe_held.hpp"

namespace hadrel::host {

void use_binary_stdout() {}

bool write_error_bytes(std::string_view bytes) noexcept {
    SigpipeHeld held;
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace hadrel::host
