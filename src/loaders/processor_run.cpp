#include "loaders/processor_run.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include <fmt/format.h>

#include "app/log.hpp"
#include "util/output_lines.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

// How long a pipe stays quiet after the step's end before its reader gives up on it.
constexpr std::chrono::milliseconds kQuietAfterEnd{50};

// The lines of both streams, forwarded and the last ones kept.
class OutputTail {
public:
    explicit OutputTail(const AppHandle& app) : app_(app) {}

    void line(std::string text) {
        if (trim_white_space(text).empty()) return;
        emit_game_log(app_, LogLevel::info, "modloader", text);
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(text));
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

// One pipe of the step, read to its end; once the step has ended (`ended` stopped), also until the
// pipe stays quiet for a moment, so that a grandchild still holding the pipe open cannot keep the
// reader forever. The pipe is the only thing a reader can wait on, so it looks at `ended` each time
// that moment passes quietly. A failed wait or read ends the stream as its end does.
class ProcessorPipe {
public:
    ProcessorPipe(host::PipeReader reader, std::stop_token ended) : reader_(std::move(reader)), ended_(std::move(ended)) {}

    std::expected<std::size_t, std::error_code> read(std::span<char> buffer) {
        for (;;) {
            const auto readable = reader_.wait_readable(kQuietAfterEnd);
            if (!readable) return 0;
            if (*readable) return reader_.read(buffer).value_or(0);
            if (ended_.stop_requested()) return 0;
        }
    }

private:
    host::PipeReader reader_;
    std::stop_token ended_;
};

void read_pipe(host::PipeReader reader, OutputTail& tail, const std::stop_token& ended) {
    ProcessorPipe pipe(std::move(reader), ended);
    read_lines(pipe, [&tail](std::string text) { tail.line(std::move(text)); });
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
    // Each reader's own stop token tells it the step has ended; dropping the readers stops and
    // joins them.
    std::vector<std::jthread> readers;
    std::optional<host::PipeReader> pipes[] = {child->take_stdout(), child->take_stderr()};
    for (std::optional<host::PipeReader>& pipe : pipes) {
        if (!pipe) continue;
        readers.emplace_back([&tail, reader = std::make_shared<host::PipeReader>(std::move(*pipe))](
                                 std::stop_token ended) { read_pipe(std::move(*reader), tail, ended); });
    }

    // A cancel kills the step at once, which ends the wait below.
    std::atomic<bool> cancelled = false;
    std::optional<host::ExitStatus> status;
    {
        const std::stop_callback kill_on_cancel(tracker.stop_token(), [&cancelled, handle = child->handle()] {
            cancelled.store(true);
            (void)handle.kill();
        });
        auto waited = child->wait();
        if (!waited) {
            (void)child->kill();
            waited = child->wait();
        }
        if (waited) status = *waited;
    }
    for (std::jthread& reader : readers) reader.request_stop();
    readers.clear();  // joins
    if (cancelled.load()) return std::unexpected(launch_cancelled_error());
    if (!status)
        return std::unexpected(new_launcher_error(ErrorCode::spawn_error, "Не удалось дождаться шага установщика"));
    return ProcessorOutcome{status->code, tail.take()};
}

}  // namespace hadrel
