// Locks per file: two spellings of one path exclude each other, other paths do not wait.

#include "core/keyed_locks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

TEST(KeyedLocks, OnePathUnderAnySpellingIsOneLock) {
    TempDir dir;
    KeyedLocks locks;
    std::optional<KeyedLocks::Guard> held;
    held.emplace(locks, dir.path() / "Hadrel Survival");

    std::atomic<bool> other_path_done = false;
    std::thread([&] {
        const auto other = locks.lock(dir.path() / "Other");
        other_path_done = true;
    }).join();
    EXPECT_TRUE(other_path_done);

    std::atomic<bool> same_path_done = false;
    std::thread waiter([&] {
        const auto same = locks.lock(dir.path() / "." / "Hadrel Survival" / "");
        same_path_done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(same_path_done);
    held.reset();
    waiter.join();
    EXPECT_TRUE(same_path_done);
}

}  // namespace
}  // namespace hadrel::testing
