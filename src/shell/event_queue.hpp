#pragma once
// Events sent from any thread, held in order until the main thread takes them in batches.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/event_sink.hpp"

namespace hadrel::shell {

struct QueuedEvent {
    std::string event;
    std::string payload_json;

    friend bool operator==(const QueuedEvent&, const QueuedEvent&) = default;
};

class EventQueue final : public EventSink {
public:
    // wake runs on the sending thread whenever an event lands in an empty queue; the shell then
    // schedules one delivery on its main thread.
    explicit EventQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

    std::expected<void, std::string> send(std::string_view event, std::string payload_json) override;

    struct Batch {
        std::vector<QueuedEvent> events;
        // Events are left over: the taker schedules the next delivery itself, no wake comes for them.
        bool more = false;
    };
    // Takes the oldest events, at most max_events of them.
    Batch take(std::size_t max_events);

private:
    std::function<void()> wake_;
    std::mutex mutex_;
    std::vector<QueuedEvent> queue_;
};

}  // namespace hadrel::shell
