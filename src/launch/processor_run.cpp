/*
 * Runs one mod-loader installer step as a child process and waits for it. Stdout and stderr are
 * each read on a thread of their own, split into lines, forwarded to the game log and kept in a
 * tail shared under a mutex. Meanwhile the calling thread polls the child and the cancel flag.
 * Once the child ends, the readers are told to stop and are joined before the tail is taken.
 */
#include "launch/processor_run.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "app/log.hpp"
#include "launch/output_lines.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

constexpr std::chrono::milliseconds kPoll{50};

// The lines of both streams, forwarded and the last ones kept.
class OutputTail {
public:
    explicit OutputTail(const AppHandle& app) : app_(app) {}

    void line(std::string text) {
        // Blank lines are neither logged nor kept.
        if (trim_white_space(text).empty()) return;
        emit_game_log(app_, LogLevel::info, "modloader", text);
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(text));
        // Only the last kProcessorTailLines lines are kept; the oldest is dropped first.
        if (lines_.size() > kProcessorTailLines) lines_.pop_front();
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }

private:
    const AppHandle& app_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

// Reads one pipe until its end; once `stop` is set, also until the pipe stays quiet for one poll,
// so that a grandchild still holding the pipe open cannot keep the reader forever.
void read_pipe(host::PipeReader reader, OutputTail& tail, const std::atomic<bool>& stop) {
    LineSplitter splitter;
    const auto on_line = [&tail](std::string text) { tail.line(lossy_utf8(text)); };
    char buffer[kOutputBufferSize];
    for (;;) {
        const auto readable = reader.wait_readable(kPoll);
        // A failed wait ends reading for this pipe.
        if (!readable) break;
        if (!*readable) {
            // The loop keeps waiting while the child runs. After stop it leaves at the first quiet
            // poll.
            if (stop.load()) break;
            continue;
        }
        const auto got = reader.read(std::span<char>(buffer, sizeof buffer));
        // A read error or zero bytes (end of stream) ends reading, and any partial line is still
        // flushed.
        if (!got || *got == 0) break;
        splitter.feed(std::string_view(buffer, *got), on_line);
    }
    splitter.finish(on_line);
}

}  // namespace

Expected<ProcessorOutcome> run_processor(const AppHandle& app, host::ProcessSpec command,
                                         const ProgressTracker& tracker) {
    command.stdin_mode = host::StdioMode::null;
    command.stdout_mode = host::StdioMode::pipe;
    command.stderr_mode = host::StdioMode::pipe;
    command.kill_on_drop = true;
    auto child = host::Child::start(command);
    if (!child)
        return std::unexpected(new_launcher_error(
            ErrorCode::spawn_error, fmt::format("Не удалось запустить Java: {}", io_error_text(child.error()))));

    OutputTail tail(app);
    std::atomic<bool> stop = false;
    std::vector<std::jthread> readers;
    // A stream the child does not hand out gets no reader thread.
    std::optional<host::PipeReader> pipes[] = {child->take_stdout(), child->take_stderr()};
    for (std::optional<host::PipeReader>& pipe : pipes) {
        if (!pipe) continue;
        readers.emplace_back([&tail, &stop, reader = std::make_shared<host::PipeReader>(std::move(*pipe))] {
            read_pipe(std::move(*reader), tail, stop);
        });
    }

    std::optional<host::ExitStatus> status;
    bool cancelled = false;
    while (!status) {
        // The child is killed only once. The loop goes on waiting so the exit status and the
        // remaining output are still collected.
        if (!cancelled && tracker.cancelled()) {
            (void)child->kill();
            cancelled = true;
        }
        auto waited = child->wait_for(kPoll);
        // If waiting fails, the child is killed and one blocking wait is tried. If that fails too,
        // status stays empty and the spawn error below is returned.
        if (!waited) {
            (void)child->kill();
            if (auto ended = child->wait()) status = *ended;
            break;
        }
        if (*waited) status = **waited;
    }
    stop.store(true);
    // The readers refer to tail and stop on this stack and must finish before take, so every line
    // is in the tail.
    readers.clear();  // joins
    // Cancellation is reported even if the child exited on its own just after the kill.
    if (cancelled) return std::unexpected(launch_cancelled_error());
    if (!status)
        return std::unexpected(new_launcher_error(ErrorCode::spawn_error, "Не удалось дождаться шага установщика"));
    // A nonzero exit code is not an error here; the caller gets the code and the kept lines.
    return ProcessorOutcome{status->code, tail.take()};
}

}  // namespace hadrel
