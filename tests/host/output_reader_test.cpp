// The reader of a child's output with real child processes: how long it reads once the child has
// ended and a process it left behind holds the pipe, and its stop.

#include "host/output_reader.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.hpp"
#include "support/process_watch.hpp"
#include "support/test_child.hpp"

namespace hadrel::host {
namespace {

using namespace std::chrono_literals;

// A child whose output is read to the reader's end on a thread of its own.
class Reading {
public:
    Reading(const std::vector<std::string>& args, std::stop_token stop = {}) {
        ProcessSpec spec = testing::test_child(args);
        spec.stdin_mode = StdioMode::null;
        spec.stdout_mode = StdioMode::pipe;
        spec.own_group = true;  // as the launcher starts a game or an installer's step
        spec.kill_on_drop = true;
        auto child = Child::start(spec);
        if (!child) {
            ADD_FAILURE() << "cannot start the test child: " << child.error().message();
            done_ = true;
            return;
        }
        child_ = std::move(*child);
        thread_ = std::thread([this, pipe = std::move(*child_->take_stdout()), stop]() mutable {
            OutputReader reader(std::move(pipe), child_->handle(), stop);
            char buffer[4096];
            for (;;) {
                const auto got = reader.read(buffer);
                if (!got || *got == 0) break;
                std::lock_guard lock(mutex_);
                text_.append(buffer, *got);
            }
            done_ = true;
        });
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    // Ending the child (and its group while it has not been waited for) ends a reading it holds.
    ~Reading() {
        if (child_) (void)child_->kill();
        if (thread_.joinable()) thread_.join();
    }

    bool ends_within(std::chrono::milliseconds limit) {
        return testing::eventually([this] { return done_.load(); }, limit);
    }
    // The first line, once it has been read (a leftover's process id).
    std::string first_line() {
        std::string line;
        testing::eventually(
            [&] {
                std::lock_guard lock(mutex_);
                const auto end = text_.find('\n');
                if (end != std::string::npos) line = text_.substr(0, end);
                return end != std::string::npos;
            },
            1min);
        return line;
    }

private:
    std::optional<Child> child_;
    std::thread thread_;
    std::mutex mutex_;
    std::string text_;
    std::atomic<bool> done_ = false;
};

// The child ends at once and leaves a process of its group behind on its output, either quiet or
// writing a line every 10 ms for ever: the reader ends within the limits of a leftover it sees,
// long before the backstop for one it cannot see (kExitDrainUnseenQuiet), which would read a
// writing one for ever.
TEST(OutputReader, ALeftoverOnTheOutputIsCutOff) {
    struct Case {
        const char* leftover;
        std::chrono::milliseconds limit;  // generous: the reader's own limit is far less
    };
    const Case cases[] = {
        // Ends kExitDrainQuiet after the child's end; with the leftover unseen, only after
        // kExitDrainUnseenQuiet.
        {"quiet", kExitDrainUnseenQuiet / 2},
        // Ends kExitDrainLimit after the child's end; with the leftover unseen, never.
        {"writing", 2 * kExitDrainUnseenQuiet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftover);
        Reading reading({"leave", c.leftover});
        const std::string leftover = reading.first_line();
        ASSERT_TRUE(testing::process_id(leftover) > 0) << leftover;
        EXPECT_TRUE(reading.ends_within(c.limit)) << "the reader still reads while the leftover runs";
        // Ending the leftover ends the reading in any case, so the reader's thread can be joined.
        testing::end_process(testing::process_id(leftover));
        EXPECT_TRUE(testing::process_ends(leftover));
    }
}

// A stop ends a reader that waits on a pipe nothing is written to, while its process runs on.
TEST(OutputReader, AStopEndsTheWait) {
    std::stop_source stop;
    Reading reading({"sleep"}, stop.get_token());
    EXPECT_FALSE(reading.ends_within(100ms)) << "the reader ended with nothing read and no stop";
    stop.request_stop();
    EXPECT_TRUE(reading.ends_within(1min));
}

}  // namespace
}  // namespace hadrel::host
