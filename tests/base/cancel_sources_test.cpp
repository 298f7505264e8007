// The stop sources of downloads that stop with a launch.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <stop_token>

#include "base/cancel_flags.hpp"

namespace hadrel::testing {
namespace {

// A stop whose callback takes its time (a download slow to notice): a download that starts or
// ends meanwhile does not wait for it.
TEST(CancelSources, DownloadsStartAndEndWhileAStopRunsItsCallbacks) {
    CancelSources sources;
    std::optional<CancelSources::Registration> running;
    running.emplace(sources);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const std::stop_callback slow_to_stop(running->token(), [&] {
        entered.set_value();
        released.wait();
    });

    auto stopping = std::async(std::launch::async, [&] { sources.request_stop_all(); });
    entered.get_future().wait();
    auto meanwhile = std::async(std::launch::async, [&] {
        const CancelSources::Registration started = sources.add();
        return started.token().stop_requested();
    });
    const bool returned = meanwhile.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    stopping.get();
    EXPECT_TRUE(returned) << "a download's start waited for another's stop";
    EXPECT_FALSE(meanwhile.get()) << "a download begun after the cancel was stopped by it";
    EXPECT_TRUE(running->token().stop_requested());
}

}  // namespace
}  // namespace hadrel::testing
