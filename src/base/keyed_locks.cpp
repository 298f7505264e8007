#include "base/keyed_locks.hpp"

#include <system_error>

namespace hadrel {
namespace {

std::filesystem::path normal_key(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(path, ec);
    if (ec) key = path.lexically_normal();
    if (!key.has_filename() && key.has_relative_path()) key = key.parent_path();  // "dir/" is "dir"
    return key;
}

}  // namespace

KeyedLocks::Guard::Guard(KeyedLocks& locks, const std::filesystem::path& key) : locks_(locks) {
    std::filesystem::path normal = normal_key(key);
    {
        const std::lock_guard table(locks_.table_mutex_);
        auto [entry, made] = locks_.entries_.try_emplace(std::move(normal));
        if (made) entry->second = std::make_unique<Entry>();
        entry_ = entry;
        ++entry_->second->users;
    }
    // Map iterators stay valid while other keys come and go; this one stays while users > 0.
    entry_->second->mutex.lock();
}

KeyedLocks::Guard::~Guard() {
    entry_->second->mutex.unlock();
    const std::lock_guard table(locks_.table_mutex_);
    if (--entry_->second->users == 0) locks_.entries_.erase(entry_);
}

}  // namespace hadrel
