#include "host/memory.hpp"

#include <windows.h>

namespace hadrel::host {

std::optional<MemoryReading> read_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return MemoryReading{status.ullTotalPhys, status.ullAvailPhys};
}

}  // namespace hadrel::host
