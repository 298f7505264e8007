#pragma once
// What the copies of one process's handle share (host/linux/process.cpp says how it is used).

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>

#include "host/process.hpp"

namespace hadrel::host {

struct ProcessState {
    ProcessState(pid_t pid_, std::uint64_t serial_, int pidfd_, bool group_)
        : pid(pid_), serial(serial_), pidfd(pidfd_), group(group_) {}
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;
    ~ProcessState();

    const pid_t pid;
    const std::uint64_t serial;
    const int pidfd;  // -1 when the kernel gives none; then timed waits poll
    const bool group;  // the process heads a group whose id is its own

    std::mutex mutex;
    std::optional<ExitStatus> status;  // set when reaped
    bool killed = false;
};

}  // namespace hadrel::host
