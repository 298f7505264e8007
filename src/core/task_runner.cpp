#include "core/task_runner.hpp"

namespace hadrel {

TaskRunner::~TaskRunner() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void TaskRunner::spawn(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    if (queue_.size() > idle_workers_)
        workers_.emplace_back([this] { work(); });
    else
        wake_.notify_one();
}

void TaskRunner::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TaskRunner::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_workers_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_workers_;
        if (queue_.empty()) return;  // stopping, nothing left
        auto task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        task();
        lock.lock();
        --running_;
        if (running_ == 0 && queue_.empty()) idle_.notify_all();
    }
}

}  // namespace hadrel
