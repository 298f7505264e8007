#pragma once
// A real pipe: the launcher's reading end and a writing end, both closed when dropped.

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <optional>

#include "host/process.hpp"

namespace hadrel::testing {

struct TestPipe {
    TestPipe() {
#ifdef _WIN32
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        if (!::CreatePipe(&read_end, &write_end, nullptr, 0)) std::abort();
        reader.emplace(read_end);
        writer.emplace(write_end);
#else
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        reader.emplace(fds[0]);
        writer.emplace(fds[1]);
#endif
    }
    std::optional<host::PipeReader> reader;
    std::optional<host::PipeWriter> writer;
};

}  // namespace hadrel::testing
