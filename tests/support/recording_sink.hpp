#pragma once
// An event sink that keeps what was sent, or refuses every send when told to.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/event_sink.hpp"

namespace hadrel::testing {

class RecordingSink : public EventSink {
public:
    struct Event {
        std::string name;
        std::string payload;
    };

    std::expected<void, std::string> send(std::string_view event, std::string payload_json) override {
        std::lock_guard lock(mutex_);
        if (refuse_) return std::unexpected(std::string("window is gone"));
        events_.push_back({std::string(event), std::move(payload_json)});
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

private:
    mutable std::mutex mutex_;
    bool refuse_ = false;
    std::vector<Event> events_;
};

}  // namespace hadrel::testing
