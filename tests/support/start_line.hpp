#pragma once
// Holds threads until the given number of them have arrived, then lets them all go at once: what
// std::latch does, on a mutex and a condition variable. On the Windows build std::latch waits
// through the standard library's atomic wait, which there can lose a wakeup and hang.

#include <condition_variable>
#include <mutex>

namespace hadrel::testing {

class StartLine {
public:
    explicit StartLine(int count) : left_(count) {}

    void arrive_and_wait() {
        std::unique_lock lock(mutex_);
        if (--left_ == 0) {
            all_here_.notify_all();
            return;
        }
        all_here_.wait(lock, [this] { return left_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_here_;
    int left_;
};

}  // namespace hadrel::testing
