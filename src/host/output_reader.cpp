#include "host/output_reader.hpp"

#include <array>
#include <utility>

#include "host/pipe_wait.hpp"

namespace hadrel::host {
namespace {

// With no signal for a process's end (a Linux kernel without pidfd), how often a wait looks
// whether it has ended.
constexpr std::chrono::milliseconds kEndLook{100};

}  // namespace

OutputReader::OutputReader(PipeReader pipe, ProcessHandle process, std::stop_token stop)
    : pipe_(std::move(pipe)), process_(std::move(process)), stop_(std::move(stop)) {
    if (!stop_.stop_possible()) return;
    auto made = make_stop_signal();
    if (!made) {
        setup_error_ = made.error();
        return;
    }
    stop_signal_ = *made;
    on_stop_ = std::make_unique<std::stop_callback<StopSignal>>(stop_, StopSignal{stop_signal_});
}

OutputReader::~OutputReader() {
    on_stop_.reset();  // no stop signals the handle after this
    if (stop_signal_ != kNoHandle) close_stop_signal(stop_signal_);
}

std::expected<std::size_t, std::error_code> OutputReader::read(std::span<char> buffer) {
    using Clock = std::chrono::steady_clock;
    if (setup_error_) return std::unexpected(setup_error_);
    for (;;) {
        auto wake = wait(ended_at_ ? std::optional(kExitDrainQuiet) : std::nullopt);
        if (!wake) return std::unexpected(wake.error());
        switch (*wake) {
            case Wake::stopped:
                return 0;
            case Wake::ended:
                ended_at_ = Clock::now();
                continue;
            case Wake::readable:
                // A leftover that writes on for ever is cut off too.
                if (ended_at_ && Clock::now() - *ended_at_ >= kExitDrainLimit && leftover_runs()) return 0;
                quiet_since_.reset();
                return pipe_.read(buffer);
            case Wake::timed_out:
                if (leftover_runs()) return 0;  // quiet for the whole wait, and held open
                if (!quiet_since_) quiet_since_ = Clock::now();
                if (Clock::now() - *quiet_since_ >= kExitDrainUnseenQuiet) return 0;
                continue;
        }
    }
}

std::expected<OutputReader::Wake, std::error_code> OutputReader::wait(std::optional<std::chrono::milliseconds> timeout) {
    if (stop_.stop_requested()) return Wake::stopped;
    const bool for_the_end = !ended_at_;
    const NativeHandle end = for_the_end ? end_signal() : kNoHandle;
    if (!for_the_end || end != kNoHandle) {
        const std::array<NativeHandle, 2> others{stop_signal_, end};
        auto woken = wait_pipe(pipe_.handle_, others, timeout);
        if (!woken) return std::unexpected(woken.error());
        if (woken->kind == PipeWake::Kind::readable) return Wake::readable;
        if (woken->kind == PipeWake::Kind::timed_out) return Wake::timed_out;
        return woken->which == 0 ? Wake::stopped : Wake::ended;
    }
    // Nothing to wait on for the process's end: waits of kEndLook, looking between them.
    for (;;) {
        auto status = process_.wait_for(std::chrono::milliseconds(0));
        if (!status || *status) return Wake::ended;  // a process that cannot be waited for counts as ended
        const std::array<NativeHandle, 1> others{stop_signal_};
        auto woken = wait_pipe(pipe_.handle_, others, kEndLook);
        if (!woken) return std::unexpected(woken.error());
        if (woken->kind == PipeWake::Kind::readable) return Wake::readable;
        if (woken->kind == PipeWake::Kind::signalled) return Wake::stopped;
    }
}

bool OutputReader::leftover_runs() const {
    return process_.group_runs().value_or(true);
}

}  // namespace hadrel::host
