#include "base/cancel_flags.hpp"

#include <algorithm>

namespace hadrel {

CancelFlags::Registration CancelFlags::add() {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    flags_.push_back(flag);
    return Registration(*this, std::move(flag));
}

void CancelFlags::raise_all() {
    std::lock_guard lock(mutex_);
    for (const Flag& flag : flags_) flag->store(true);
}

void CancelFlags::remove(const Flag& flag) {
    std::lock_guard lock(mutex_);
    std::erase(flags_, flag);
}

}  // namespace hadrel
