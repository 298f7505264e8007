#pragma once
// Runs tasks on worker threads. A command may block for a long time (a launch, a download, a
// wait for the game), so the pool never makes a task wait for another: when no worker is idle it
// starts one more.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace hadrel {

class TaskRunner {
public:
    TaskRunner() = default;
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;
    // Finishes the queued and running tasks, then joins the workers.
    ~TaskRunner();

    void spawn(std::function<void()> task);
    // Waits until no task is queued or running.
    void wait_idle();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::size_t idle_workers_ = 0;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace hadrel
