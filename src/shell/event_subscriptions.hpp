#pragma once
// The events the page listens to. Events nobody listens to are dropped before they reach the page.

#include <set>
#include <string>
#include <string_view>

namespace hadrel::shell {

class EventSubscriptions {
public:
    void listen(std::string event) { events_.insert(std::move(event)); }
    void unlisten(std::string_view event) {
        if (auto it = events_.find(event); it != events_.end()) events_.erase(it);
    }
    // A new document starts with no listeners.
    void clear() { events_.clear(); }
    bool contains(std::string_view event) const { return events_.find(event) != events_.end(); }

private:
    std::set<std::string, std::less<>> events_;
};

}  // namespace hadrel::shell
