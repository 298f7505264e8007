#pragma once
// A thread start that the system refuses after a number of threads, as it does at a per-user limit
// on processes and threads: std::thread's own std::system_error, "Resource temporarily unavailable".

#include <atomic>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "base/task_runner.hpp"

namespace hadrel::testing {

inline std::error_code thread_refused_code() { return std::make_error_code(std::errc::resource_unavailable_try_again); }

// Starts `allowed` threads, then refuses every one.
inline ThreadStart threads_refused_after(int allowed) {
    auto left = std::make_shared<std::atomic<int>>(allowed);
    return [left](std::function<void()> body) {
        if (left->fetch_sub(1) <= 0) throw std::system_error(thread_refused_code());
        return std::thread(std::move(body));
    };
}

}  // namespace hadrel::testing
