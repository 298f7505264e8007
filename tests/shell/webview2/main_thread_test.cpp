// Jobs posted from other threads run on the poster's thread, in order, through its message loop.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "shell/webview2/main_thread.hpp"

namespace hadrel::shell::webview2 {
namespace {

// Runs the thread's messages until done() holds or a generous ceiling passes.
template <class Done>
bool pump_until(Done done) {
    const ULONGLONG give_up = ::GetTickCount64() + 30'000;
    while (!done()) {
        if (::GetTickCount64() > give_up) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
    return true;
}

TEST(MainThreadPoster, RunsJobsFromWorkersOnItsThreadInOrder) {
    auto poster = MainThreadPoster::create();
    ASSERT_TRUE(poster.has_value()) << poster.error();
    const DWORD main_thread = ::GetCurrentThreadId();
    std::vector<int> ran;
    std::atomic<bool> off_thread{false};
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
            (*poster)->post([&, i] {
                if (::GetCurrentThreadId() != main_thread) off_thread = true;
                ran.push_back(i);
            });
    });
    worker.join();
    ASSERT_TRUE(pump_until([&] { return ran.size() == 500; })) << ran.size();
    EXPECT_FALSE(off_thread);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST(MainThreadPoster, JobsPostedWhileAJobRunsKeepTheirOrder) {
    auto poster = MainThreadPoster::create();
    ASSERT_TRUE(poster.has_value()) << poster.error();
    std::vector<int> ran;
    MainThreadPoster& jobs = **poster;
    jobs.post([&] {
        ran.push_back(1);
        // As a modal loop (the file dialog) would: the message loop runs inside a job, and the jobs
        // queued behind it, and those posted meanwhile, run inside that loop.
        jobs.post([&] { ran.push_back(3); });
        EXPECT_TRUE(pump_until([&] { return ran.size() == 3; }));
    });
    jobs.post([&] { ran.push_back(2); });
    ASSERT_TRUE(pump_until([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadPoster, JobsStillQueuedWhenItGoesAreDropped) {
    bool ran = false;
    {
        auto poster = MainThreadPoster::create();
        ASSERT_TRUE(poster.has_value()) << poster.error();
        (*poster)->post([&] { ran = true; });
    }
    // The message it posted may still be in the queue; it finds no poster.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_FALSE(ran);
}

// The jobs run inside the poster's window procedure, whose caller is the system's C: an exception
// a job lets out ends the program with the fatal report and its status, not in std::terminate.
TEST(MainThreadPosterDeathTest, AJobThatThrowsEndsTheProgramWithTheReport) {
    EXPECT_EXIT(
        {
            auto poster = MainThreadPoster::create();
            if (!poster) std::exit(2);
            (*poster)->post([] { throw std::runtime_error("no memory left"); });
            pump_until([] { return false; });
            std::exit(3);
        },
        ::testing::ExitedWithCode(101), "error while running Hadrel Launcher: a handler of the window or its web view failed: no memory left");
}

}  // namespace
}  // namespace hadrel::shell::webview2
