// Locks per file: two spellings of one path exclude each other, other paths do not wait.

#include "base/keyed_locks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <unistd.h>

#include "host/file_io.hpp"

#include "support/eventually.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

// The thread of this process is asleep (state "S" in /proc: blocked, here in a lock).
bool thread_sleeps(pid_t tid) {
    if (tid == 0) return false;
    const std::string stat = host::read_file(fmt::format("/proc/self/task/{}/stat", tid)).value_or("");
    const auto name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end, 4, ") S ") == 0;
}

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
    std::atomic<pid_t> waiter_tid = 0;
    std::thread waiter([&] {
        waiter_tid = ::gettid();
        const auto same = locks.lock(dir.path() / "." / "Hadrel Survival" / "");
        same_path_done = true;
    });
    // The waiter either gets through (the fault) or goes to sleep in the lock: wait for one.
    eventually([&] { return same_path_done || thread_sleeps(waiter_tid); }, std::chrono::seconds(30),
               std::chrono::milliseconds(1));
    EXPECT_TRUE(same_path_done || thread_sleeps(waiter_tid));
    EXPECT_FALSE(same_path_done) << "a second spelling of the held path got its lock";
    held.reset();
    waiter.join();
    EXPECT_TRUE(same_path_done);
}

}  // namespace
}  // namespace hadrel::testing
