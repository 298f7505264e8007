#pragma once
// One mutex per key (a folder, a file), made when first wanted and dropped again once nobody holds
// or waits for it, so the table stays as small as the work in flight.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace hadrel {

class KeyedLocks {
    struct Entry {
        std::mutex mutex;
        std::size_t users = 0;  // holders and waiters, counted under the table's mutex
    };

public:
    // Holds the key's mutex until it goes out of scope.
    class Guard {
    public:
        Guard(KeyedLocks& locks, const std::filesystem::path& key);
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

    private:
        KeyedLocks& locks_;
        std::map<std::filesystem::path, std::unique_ptr<Entry>>::iterator entry_;
    };

    // Two spellings of one file (a link, "..", a stored path beside a listed one) share a lock.
    [[nodiscard]] Guard lock(const std::filesystem::path& key) { return Guard(*this, key); }

private:
    std::mutex table_mutex_;
    std::map<std::filesystem::path, std::unique_ptr<Entry>> entries_;
};

}  // namespace hadrel
