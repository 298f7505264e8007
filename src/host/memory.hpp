#pragma once
// The machine's physical memory.

#include <cstdint>
#include <optional>

namespace hadrel::host {

struct MemoryReading {
    std::uint64_t total_bytes = 0;
    std::uint64_t available_bytes = 0;
};

// One fresh reading; nothing when the system does not answer.
std::optional<MemoryReading> read_memory();

}  // namespace hadrel::host
