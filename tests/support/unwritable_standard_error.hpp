#pragma once
// While it lives, the test program's standard error takes nothing: every write to it fails (on
// Linux it is /dev/full; on Windows a pipe whose reader has gone). The C stream and the system's
// handle both point there, and both are given back afterwards.

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace hadrel::testing {

class UnwritableStandardError {
public:
    UnwritableStandardError() {
        std::fflush(stderr);
#ifdef _WIN32
        saved_handle_ = ::GetStdHandle(STD_ERROR_HANDLE);
        saved_ = ::_dup(2);
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        if (saved_ < 0 || !::CreatePipe(&read_end, &write_end, nullptr, 0)) std::abort();
        ::CloseHandle(read_end);
        const int unwritable = ::_open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
        if (unwritable < 0 || ::_dup2(unwritable, 2) != 0) std::abort();
        ::_close(unwritable);
        ::SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(2)));
        // Unbuffered, as standard error is meant to be (Wine's C runtime buffers it): a write to it
        // fails in the call that makes it.
        std::setvbuf(stderr, nullptr, _IONBF, 0);
#else
        saved_ = ::dup(STDERR_FILENO);
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || full < 0 || ::dup2(full, STDERR_FILENO) < 0) std::abort();
        ::close(full);
#endif
    }
    UnwritableStandardError(const UnwritableStandardError&) = delete;
    UnwritableStandardError& operator=(const UnwritableStandardError&) = delete;
    ~UnwritableStandardError() {
#ifdef _WIN32
        ::_dup2(saved_, 2);
        ::_close(saved_);
        ::SetStdHandle(STD_ERROR_HANDLE, saved_handle_);
#else
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
#endif
        // A failed write left its mark on the C stream; the test's own output goes on.
        std::clearerr(stderr);
    }

private:
    int saved_ = -1;
#ifdef _WIN32
    HANDLE saved_handle_ = nullptr;
#endif
};

}  // namespace hadrel::testing
