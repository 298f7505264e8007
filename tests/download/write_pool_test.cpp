// The writer threads of the downloader: each queue's jobs in order, and the bound on the bytes a
// queue holds before they are written.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "download/write_pool.hpp"

namespace hadrel::testing {
namespace {

TEST(WritePool, EachQueueRunsItsJobsInOrderWhileQueuesShareTheWorkers) {
    constexpr int kQueues = 6, kJobs = 2000;
    std::vector<std::vector<int>> seen(kQueues);
    {
        WritePool pool(3);
        std::vector<std::unique_ptr<WriteQueue>> queues;
        for (int q = 0; q < kQueues; ++q) queues.push_back(std::make_unique<WriteQueue>(pool, 64));
        for (int j = 0; j < kJobs; ++j)
            for (int q = 0; q < kQueues; ++q) queues[q]->post([&seen, q, j] { seen[q].push_back(j); }, 1);
        for (auto& queue : queues) queue->drain();
    }
    for (int q = 0; q < kQueues; ++q) {
        ASSERT_EQ(seen[q].size(), static_cast<std::size_t>(kJobs));
        for (int j = 0; j < kJobs; ++j) ASSERT_EQ(seen[q][j], j) << "queue " << q;
    }
}

TEST(WritePool, PostWaitsWhileTheQueueHoldsItsBound) {
    constexpr std::size_t kBound = 4;
    std::atomic<std::size_t> posted{0}, done{0}, most_pending{0};
    WritePool pool(1);
    WriteQueue queue(pool, kBound);
    for (int j = 0; j < 500; ++j) {
        queue.post(
            [&] {
                const std::size_t pending = posted.load() - done.load();
                std::size_t most = most_pending.load();
                while (pending > most && !most_pending.compare_exchange_weak(most, pending)) {
                }
                std::this_thread::yield();
                done.fetch_add(1);
            },
            1);
        posted.fetch_add(1);
    }
    // A job bigger than the bound still goes through once the queue is empty.
    queue.post([&] { done.fetch_add(1); }, kBound * 10);
    queue.drain();
    EXPECT_EQ(done.load(), 501u);
    EXPECT_LE(most_pending.load(), kBound);
}

}  // namespace
}  // namespace hadrel::testing
