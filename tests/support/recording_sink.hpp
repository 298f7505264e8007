#pragma once
// An event sink that keeps what was sent, or refuses every send when told to; a test may also
// look at each event as it is sent.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/event_sink.hpp"

namespace hadrel::testing {

class RecordingSink : public EventSink {
public:
    struct Event {
        std::string name;
        std::string payload;
    };

    std::expected<void, std::string> send(std::string_view event, std::string payload_json) override {
        Event sent{std::string(event), std::move(payload_json)};
        {
            std::lock_guard lock(mutex_);
            if (refuse_) return std::unexpected(std::string("window is gone"));
            events_.push_back(sent);
        }
        if (on_event) on_event(sent);
        return {};
    }
    void refuse() {
        std::lock_guard lock(mutex_);
        refuse_ = true;
    }
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Called on the sending thread with each event once it is kept, before send returns (the
    // sender waits for it). Set before anything is sent.
    std::function<void(const Event&)> on_event;

private:
    mutable std::mutex mutex_;
    bool refuse_ = false;
    std::vector<Event> events_;
};

}  // namespace hadrel::testing
