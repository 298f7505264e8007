#pragma once
// A FIFO under a file's name, for the tests of what must never be opened as a file. Windows has no
// FIFOs under file names: there it makes nothing and answers false (its tests use "NUL" instead).

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace hadrel::testing {

inline bool make_fifo([[maybe_unused]] const std::filesystem::path& path) {
#ifdef _WIN32
    return false;
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

}  // namespace hadrel::testing
