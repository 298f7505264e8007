#pragma once
// Caps the size of files this process may write, for a while: a write past the cap fails with
// EFBIG, as a full disk would make it fail. Root is bound by the cap too, and so is a child started
// meanwhile (a Windows program under Wine as well). Windows itself has no such cap: there the cap
// does nothing, and the tests that use it skip.

#include <cstdint>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace hadrel::testing {

inline constexpr const char* kNoFileSizeCap = "no file-size cap on Windows";

#ifdef _WIN32
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t) {}
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
#else
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // else the write kills the process
        const rlimit capped{static_cast<rlim_t>(bytes), old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};
#endif

}  // namespace hadrel::testing
