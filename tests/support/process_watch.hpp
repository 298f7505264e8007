#pragma once

// Whether a process (by its id, from /proc) still runs, and a wait for it to end.

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace hadrel::testing {

// Whether the process still runs (a zombie has ended).
inline bool process_runs(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Whether the process ends within a ceiling that only a lost kill reaches.
inline bool process_ends(const std::string& pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (process_runs(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !process_runs(pid);
}

}  // namespace hadrel::testing
