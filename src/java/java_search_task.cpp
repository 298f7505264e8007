#include "java/java_search_task.hpp"

#include <system_error>
#include <utility>

#include "base/task_runner.hpp"

namespace hadrel {

JavaSearchTask::JavaSearchTask(Settings settings) {
    start([this](std::stop_token stop, Settings s) { run(std::move(stop), std::move(s), std::nullopt); },
          std::move(settings));
}

JavaSearchTask::JavaSearchTask(Settings settings, JavaSearchInputs inputs) {
    start([this](std::stop_token stop, Settings s,
                 JavaSearchInputs in) { run(std::move(stop), std::move(s), std::move(in)); },
          std::move(settings), std::move(inputs));
}

template <class... Args>
void JavaSearchTask::start(Args&&... args) {
    try {
        thread_ = std::jthread(std::forward<Args>(args)...);
    } catch (const std::system_error& refused) {
        result_ = std::unexpected(thread_start_error(refused.code()));
    }
}

void JavaSearchTask::require(std::uint32_t major) {
    {
        std::lock_guard lock(mutex_);
        required_ = major;
    }
    changed_.notify_all();
}

Expected<JavaCandidate> JavaSearchTask::result() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return result_.has_value(); });
    return *result_;
}

Expected<JavaCandidate> JavaSearchTask::result(std::stop_token cancel) {
    {
        std::unique_lock lock(mutex_);
        if (changed_.wait(lock, cancel, [this] { return result_.has_value(); })) return *result_;
    }
    thread_.request_stop();
    return std::unexpected(launch_cancelled_error());
}

std::optional<std::uint32_t> JavaSearchTask::wait_required(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [this] { return required_.has_value(); });
    return required_;
}

void JavaSearchTask::run(std::stop_token stop, Settings settings, std::optional<JavaSearchInputs> inputs) {
    if (!inputs) inputs = current_java_search_inputs();
    auto found = search_java(
        settings, [this, stop] { return wait_required(stop); }, *inputs, stop);
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(found);
    }
    changed_.notify_all();
}

}  // namespace hadrel
