// A stop callback destroyed on its own thread while a stop requested on another thread runs it:
// the destructor waits for the callback to return and must then wake. A transfer that ends just
// as its cancel arrives destroys its wake-up callback this way.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "support/eventually.hpp"

namespace hadrel::testing {
namespace {

using namespace std::chrono_literals;

// Says that it runs, then keeps the stopping thread busy for a while that changes from round to
// round, so that the destructor's wait meets the callback's end at every point.
struct BusyCallback {
    std::atomic<bool>* running;
    int spins;
    void operator()() const noexcept {
        running->store(true);
        std::atomic<int> work{0};
        for (int i = 0; i < spins; ++i) work.fetch_add(1, std::memory_order_relaxed);
    }
};

TEST(StopCallback, ItsDestructorWakesWhenTheCallbackOnTheStoppingThreadReturns) {
    // A lost wakeup shows only now and then (within a few thousand rounds on the builds that had it).
    constexpr int kRounds = 20000;
    auto done = std::make_shared<std::atomic<int>>(0);
    // Detached, owning what it uses: a destructor that never wakes fails the test instead of
    // holding up the whole run.
    std::thread([done] {
        std::atomic<std::stop_source*> to_stop{nullptr};
        std::atomic<int> stopped{0};
        std::jthread stopper([&](std::stop_token quit) {
            while (!quit.stop_requested()) {
                if (std::stop_source* source = to_stop.exchange(nullptr)) {
                    source->request_stop();
                    stopped.fetch_add(1);
                } else {
                    std::this_thread::yield();
                }
            }
        });
        for (int round = 0; round < kRounds; ++round) {
            std::stop_source source;
            std::atomic<bool> running{false};
            std::optional<std::stop_callback<BusyCallback>> callback;
            callback.emplace(source.get_token(), BusyCallback{&running, round % 128 * 8});
            to_stop.store(&source);
            while (!running.load()) std::this_thread::yield();
            callback.reset();
            // The stopper is done with this round's source before it goes.
            while (stopped.load() != round + 1) std::this_thread::yield();
            done->fetch_add(1);
        }
    }).detach();

    while (done->load() < kRounds) {
        const int seen = done->load();
        ASSERT_TRUE(eventually([&] { return done->load() > seen; }, 60s))
            << "round " << seen + 1 << " of " << kRounds
            << ": the stop callback's destructor never returned after its callback did";
    }
}

}  // namespace
}  // namespace hadrel::testing
