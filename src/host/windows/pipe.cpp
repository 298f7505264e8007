#include <windows.h>

#include <algorithm>
#include <vector>

#include "host/pipe_wait.hpp"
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
    auto woken = wait_pipe(handle_, {}, timeout);
    if (!woken) return std::unexpected(woken.error());
    return woken->kind == PipeWake::Kind::readable;
}

std::expected<PipeWake, std::error_code> wait_pipe(NativeHandle pipe, std::span<const NativeHandle> others,
                                                   std::optional<std::chrono::milliseconds> timeout) {
    // An anonymous pipe cannot be waited on: it is looked at in turns of this, while the others
    // are waited on.
    constexpr std::chrono::milliseconds kPipeLook{10};
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    std::vector<HANDLE> objects;
    std::vector<std::size_t> positions;  // each object's place among the others
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (others[i] == kNoHandle) continue;
        objects.push_back(others[i]);
        positions.push_back(i);
    }
    DWORD look_now = 0;
    for (;;) {
        if (!objects.empty()) {
            const DWORD r =
                ::WaitForMultipleObjects(static_cast<DWORD>(objects.size()), objects.data(), FALSE, look_now);
            if (r < WAIT_OBJECT_0 + objects.size())  // WAIT_OBJECT_0 is 0
                return PipeWake{PipeWake::Kind::signalled, positions[r - WAIT_OBJECT_0]};
            if (r == WAIT_FAILED) return std::unexpected(last_error_code());
        } else if (look_now > 0) {
            ::Sleep(look_now);
        }
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            if (::GetLastError() == ERROR_BROKEN_PIPE) return PipeWake{PipeWake::Kind::readable};
            return std::unexpected(last_error_code());
        }
        if (available > 0) return PipeWake{PipeWake::Kind::readable};
        auto turn = kPipeLook;
        if (timeout) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return PipeWake{PipeWake::Kind::timed_out};
            turn = std::min(turn, left);
        }
        look_now = static_cast<DWORD>(turn.count());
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
