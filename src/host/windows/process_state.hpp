#pragma once
// What the copies of one process's handle share.

#include <windows.h>

#include <cstdint>

#include "host/process.hpp"

namespace hadrel::host {

struct ProcessState {
    ProcessState(HANDLE process_, std::uint64_t serial_, HANDLE job_)
        : process(process_), serial(serial_), job(job_) {}
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;
    ~ProcessState() {
        ::CloseHandle(process);
        // Closing the job ends none of its processes: only kill() does.
        if (job) ::CloseHandle(job);
    }

    const HANDLE process;
    const std::uint64_t serial;
    const HANDLE job;  // the process's job object when it heads a group of its own; else null
};

}  // namespace hadrel::host
