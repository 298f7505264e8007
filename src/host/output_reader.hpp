#pragma once
// The reader of a child process's output pipe, for every child whose output the launcher reads
// (the game, an installer's steps): one rule for how long it reads once the process has ended.
//
// Everything the process wrote is read to the end of the stream, however long that takes. Only a
// process it left behind can then hold the pipe open, perhaps for ever: while one of its group
// runs, the reader stops once nothing has come for kExitDrainQuiet, or after kExitDrainLimit in
// all however much still comes. One that left the group (Linux: a new session) cannot be seen:
// with none in sight, the reader stops only after nothing has come for kExitDrainUnseenQuiet, far
// longer than bytes already written take to arrive on any machine (a loaded one, Wine's pipes).
//
// The reader waits on the pipe, the process's end and its stop together (host/pipe_wait.hpp
// says where a system cannot wait on a pipe); it looks at nothing in turns.

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <system_error>

#include "host/native_handle.hpp"
#include "host/process.hpp"

namespace hadrel::host {

inline constexpr std::chrono::milliseconds kExitDrainQuiet{250};
inline constexpr std::chrono::milliseconds kExitDrainLimit{2000};
inline constexpr std::chrono::milliseconds kExitDrainUnseenQuiet{15000};

class OutputReader {
public:
    // Reads `pipe`, an output of `process`. A stop of `stop` ends the reading at once, also in the
    // middle of a wait. The pipe end is closed with the reader, so a process still writing is not
    // left blocked on a full pipe.
    OutputReader(PipeReader pipe, ProcessHandle process, std::stop_token stop = {});
    OutputReader(const OutputReader&) = delete;
    OutputReader& operator=(const OutputReader&) = delete;
    ~OutputReader();

    // Up to buffer.size() bytes as they arrive; 0 at the end of the stream, after a stop, and once
    // the rule above ends the reading.
    std::expected<std::size_t, std::error_code> read(std::span<char> buffer);

private:
    enum class Wake { readable, ended, stopped, timed_out };
    // Waits for the pipe, the stop and (before its end is known) the process's end.
    std::expected<Wake, std::error_code> wait(std::optional<std::chrono::milliseconds> timeout);
    // After the process's end: whether a process it started still runs. When that cannot be told,
    // one is taken to run, so that the reader never waits for ever.
    bool leftover_runs() const;

    // Signalled by the stop: what a wait waits on for it. Its own system's code makes and ends it.
    struct StopSignal {
        NativeHandle handle = kNoHandle;
        void operator()() const noexcept;
    };
    static std::expected<NativeHandle, std::error_code> make_stop_signal();
    static void close_stop_signal(NativeHandle handle) noexcept;
    // What a wait for the process's end waits on; kNoHandle when the system gives nothing.
    NativeHandle end_signal() const;

    PipeReader pipe_;
    ProcessHandle process_;
    std::stop_token stop_;
    NativeHandle stop_signal_ = kNoHandle;
    std::error_code setup_error_;  // the stop's signal could not be made: the first read reports it
    std::unique_ptr<std::stop_callback<StopSignal>> on_stop_;
    std::optional<std::chrono::steady_clock::time_point> ended_at_;
    // Since when the pipe of an ended process has been quiet with no leftover in sight.
    std::optional<std::chrono::steady_clock::time_point> quiet_since_;
};

}  // namespace hadrel::host
