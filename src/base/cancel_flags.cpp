#include "base/cancel_flags.hpp"

#include <algorithm>

namespace hadrel {

void CancelSources::insert(const std::stop_source& source) {
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
}

void CancelSources::request_stop_all() {
    std::lock_guard lock(mutex_);
    // The stops run their callbacks here, under the list's lock: none of them registers or ends
    // another download.
    for (std::stop_source& source : sources_) source.request_stop();
}

void CancelSources::remove(const std::stop_source& source) {
    std::lock_guard lock(mutex_);
    std::erase(sources_, source);
}

}  // namespace hadrel
