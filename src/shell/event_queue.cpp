#include "shell/event_queue.hpp"

#include <algorithm>
#include <iterator>

namespace hadrel::shell {

std::expected<void, std::string> EventQueue::send(std::string_view event, std::string payload_json) {
    bool was_empty = false;
    {
        std::lock_guard lock(mutex_);
        was_empty = queue_.empty();
        queue_.push_back({std::string(event), std::move(payload_json)});
    }
    if (was_empty) wake_();
    return {};
}

EventQueue::Batch EventQueue::take(std::size_t max_events) {
    Batch batch;
    std::lock_guard lock(mutex_);
    if (queue_.size() <= max_events) {
        batch.events.swap(queue_);
        return batch;
    }
    const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(max_events);
    batch.events.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(end));
    queue_.erase(queue_.begin(), end);
    batch.more = true;
    return batch;
}

}  // namespace hadrel::shell
