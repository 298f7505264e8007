#include "base/cancel_flags.hpp"

#include <algorithm>

namespace hadrel {

void CancelSources::insert(const std::stop_source& source) {
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
}

void CancelSources::request_stop_all() {
    std::vector<std::stop_source> registered;
    {
        std::lock_guard lock(mutex_);
        registered = sources_;
    }
    // The stops run their callbacks here, outside the list's lock, so a download may start or end
    // meanwhile. A source whose download has ended since it was copied is stopped with nobody
    // listening.
    for (std::stop_source& source : registered) source.request_stop();
}

void CancelSources::remove(const std::stop_source& source) {
    std::lock_guard lock(mutex_);
    std::erase(sources_, source);
}

}  // namespace hadrel
