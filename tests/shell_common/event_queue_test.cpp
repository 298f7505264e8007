// Events sent from worker threads reach the main thread in order, in batches.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "shell/event_queue.hpp"

namespace hadrel::shell {
namespace {

TEST(EventQueue, WakesOnceUntilTaken) {
    int wakes = 0;
    EventQueue queue([&] { ++wakes; });
    ASSERT_TRUE(queue.send("game-log", "{\"n\":1}").has_value());
    ASSERT_TRUE(queue.send("launch-progress", "{\"n\":2}").has_value());
    EXPECT_EQ(wakes, 1);

    auto batch = queue.take(100);
    EXPECT_FALSE(batch.more);
    EXPECT_EQ(batch.events, (std::vector<QueuedEvent>{{"game-log", "{\"n\":1}"}, {"launch-progress", "{\"n\":2}"}}));
    EXPECT_TRUE(queue.take(100).events.empty());

    ASSERT_TRUE(queue.send("game-log", "{\"n\":3}").has_value());
    EXPECT_EQ(wakes, 2);
}

TEST(EventQueue, LargeBacklogComesInLimitedBatches) {
    int wakes = 0;
    EventQueue queue([&] { ++wakes; });
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(queue.send("game-log", std::to_string(i)).has_value());

    auto first = queue.take(2);
    EXPECT_TRUE(first.more);
    ASSERT_EQ(first.events.size(), 2u);
    EXPECT_EQ(first.events[0].payload_json, "0");
    EXPECT_EQ(first.events[1].payload_json, "1");
    // Events left over: whoever took the batch schedules the next one, the queue does not wake.
    ASSERT_TRUE(queue.send("game-log", "5").has_value());
    EXPECT_EQ(wakes, 1);

    auto second = queue.take(2);
    EXPECT_TRUE(second.more);
    auto last = queue.take(2);
    EXPECT_FALSE(last.more);
    std::vector<std::string> rest;
    for (const auto& e : second.events) rest.push_back(e.payload_json);
    for (const auto& e : last.events) rest.push_back(e.payload_json);
    EXPECT_EQ(rest, (std::vector<std::string>{"2", "3", "4", "5"}));
}

TEST(EventQueue, EverySenderKeepsItsOrder) {
    constexpr int kSenders = 6;
    constexpr int kEach = 2000;
    std::atomic<int> wakes = 0;
    EventQueue queue([&] { ++wakes; });
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&queue, s] {
            for (int i = 0; i < kEach; ++i) (void)queue.send("e" + std::to_string(s), std::to_string(i));
        });

    // The main thread takes batches while the senders are still at work.
    std::vector<int> next(kSenders, 0);
    int received = 0;
    auto drain = [&] {
        for (const QueuedEvent& e : queue.take(64).events) {
            const int sender = std::stoi(e.event.substr(1));
            EXPECT_EQ(std::stoi(e.payload_json), next[sender]) << e.event;
            next[sender] = std::stoi(e.payload_json) + 1;
            ++received;
        }
    };
    while (received < kSenders * kEach / 2) drain();
    for (auto& t : senders) t.join();
    while (received < kSenders * kEach) drain();
    EXPECT_EQ(next, std::vector<int>(kSenders, kEach));
    EXPECT_GE(wakes.load(), 1);
}

}  // namespace
}  // namespace hadrel::shell
