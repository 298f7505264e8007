#include <windows.h>

#include <algorithm>

#include "host/process.hpp"
#include "host/windows/win32_error.hpp"

namespace hadrel::host {
void PipeReader::close() {
    if (handle_ != kNoHandle) ::CloseHandle(handle_);
    handle_ = kNoHandle;
}

std::expected<std::size_t, std::error_code> PipeReader::read(std::span<char> buffer) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    if (!::ReadFile(handle_, buffer.data(), want, &got, nullptr)) {
        // The child closed its end: the end of the stream.
        if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
        return std::unexpected(last_error_code());
    }
    return got;
}

std::expected<bool, std::error_code> PipeReader::wait_readable(std::chrono::milliseconds timeout) {
    // Anonymous pipes cannot be waited on, so this looks at the pipe now and then.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) return true;
            return std::unexpected(last_error_code());
        }
        if (available > 0) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        ::Sleep(static_cast<DWORD>(std::min<std::int64_t>(left.count(), 10)));
    }
}

void PipeWriter::close() {
    if (handle_ != kNoHandle) ::CloseHandle(handle_);
    handle_ = kNoHandle;
}

std::expected<void, std::error_code> PipeWriter::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
        if (!::WriteFile(handle_, bytes.data(), want, &written, nullptr)) return std::unexpected(last_error_code());
        bytes.remove_prefix(written);
    }
    return {};
}

}  // namespace hadrel::host
