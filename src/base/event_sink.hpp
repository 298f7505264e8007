#pragma once
// Where events for the page go: the window's web view, or the test host's standard output.

#include <expected>
#include <string>
#include <string_view>

namespace hadrel {

class EventSink {
public:
    virtual ~EventSink() = default;
    // Sends one event with its payload as compact JSON to every listener. Callable from any thread;
    // a failure is returned as the shell's own text.
    virtual std::expected<void, std::string> send(std::string_view event, std::string payload_json) = 0;
};

}  // namespace hadrel
