#pragma once
// A real pipe: the launcher's reading end and a writing end, both closed when dropped.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "host/process.hpp"

namespace hadrel::testing {

struct TestPipe {
    TestPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        reader.emplace(fds[0]);
        writer.emplace(fds[1]);
    }
    std::optional<host::PipeReader> reader;
    std::optional<host::PipeWriter> writer;
};

}  // namespace hadrel::testing
