#pragma once
// Child processes: started from an argument array (never through a command shell), each standard
// stream inherited, on the null device or piped. Pipe ends are never inheritable, so a child
// started meanwhile cannot hold another child's pipe open.
//
// A bare program name ("java") is looked up in the folders of PATH, and only in absolute ones:
// never in the current folder. A relative path with a folder in it is taken from the launcher's
// current folder, whatever the child's working folder.
//
// Nothing here may include more than the standard library and the system's own headers: the
// Windows side is syntax-checked by a cross compiler that has nothing else.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/native_handle.hpp"

namespace hadrel::host {

enum class StdioMode { inherit, null, pipe };

// A Windows process-creation flag; other systems ignore creation flags.
inline constexpr std::uint32_t kCreateNoWindow = 0x08000000;

struct ProcessSpec {
    std::filesystem::path program;
    std::vector<std::string> args;                     // without the program itself
    std::optional<std::filesystem::path> working_dir;  // none: the launcher's own
    StdioMode stdin_mode = StdioMode::inherit;
    StdioMode stdout_mode = StdioMode::inherit;
    StdioMode stderr_mode = StdioMode::inherit;
    std::uint32_t creation_flags = 0;
    // Dropping the Child while the process runs kills it.
    bool kill_on_drop = false;
    // The process heads a group of its own (on Windows: a job object), so that kill() also ends
    // every process it started meanwhile (a shell wrapper's child, a crash reporter), which may
    // hold its pipes. On Linux the group is ended only while its head has not been waited for:
    // after that its id may belong to another process. Nothing but kill() ends the group: it runs
    // on when the launcher ends, whether the launcher exits or is ended.
    bool own_group = false;
};

struct ExitStatus {
    // The exit code; 1 after kill(), as on Windows. On Linux a death by another signal reads as
    // 128 + the signal's number, as a shell reports it.
    int code = 0;
    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// The reading end of a child's output pipe; closed when dropped, which lets a child that still
// writes see a broken pipe instead of blocking on a full one.
class PipeReader {
public:
    explicit PipeReader(NativeHandle handle) : handle_(handle) {}
    PipeReader(PipeReader&& other) noexcept;
    PipeReader& operator=(PipeReader&& other) noexcept;
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader();

    // Up to buffer.size() bytes as they arrive; 0 at the end of the stream.
    std::expected<std::size_t, std::error_code> read(std::span<char> buffer);
    // True when a read would not block (data or the end of the stream); false when the timeout
    // passed first.
    std::expected<bool, std::error_code> wait_readable(std::chrono::milliseconds timeout);
    std::expected<std::string, std::error_code> read_to_end();

private:
    friend class OutputReader;  // waits on the pipe together with other things
    void close();
    NativeHandle handle_;
};

// The writing end of a child's input pipe; closed when dropped (the child then reads its end).
class PipeWriter {
public:
    explicit PipeWriter(NativeHandle handle) : handle_(handle) {}
    PipeWriter(PipeWriter&& other) noexcept;
    PipeWriter& operator=(PipeWriter&& other) noexcept;
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;
    ~PipeWriter();

    std::expected<void, std::error_code> write_all(std::string_view bytes);

private:
    void close();
    NativeHandle handle_;
};

struct ProcessState;

// Waits for and kills one started process. Copies share the process; any number of threads may
// wait at once while another kills. Holding one does not keep the process alive or kill it.
class ProcessHandle {
public:
    explicit ProcessHandle(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}

    // False only for a handle that was moved from.
    bool valid() const { return state_ != nullptr; }

    // Unique per start within this program run; unlike a process id, never reused.
    std::uint64_t serial() const;
    // Ends the process at once (and its group, when it heads one); its wait then reports exit
    // code 1. A process that has already ended is left as it is, and that is no failure.
    std::expected<void, std::error_code> kill() const;
    // Whether a process of the group this process heads still runs, the head included: once the
    // head has ended, whether it left any behind. False for a process that heads no group once it
    // has ended.
    std::expected<bool, std::error_code> group_runs() const;
    // Blocks until the process has ended.
    std::expected<ExitStatus, std::error_code> wait() const;
    // The status, or none when the process still runs after the timeout.
    std::expected<std::optional<ExitStatus>, std::error_code> wait_for(std::chrono::milliseconds timeout) const;

private:
    friend class OutputReader;  // waits for the process's end together with its pipe
    std::shared_ptr<ProcessState> state_;
};

// A started process and the parent's ends of its pipes.
class Child {
public:
    static std::expected<Child, std::error_code> start(const ProcessSpec& spec);

    Child(Child&& other) noexcept = default;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Each pipe end can be taken once; none when the stream was not piped or is already taken.
    std::optional<PipeWriter> take_stdin() { return take(stdin_); }
    std::optional<PipeReader> take_stdout() { return take(stdout_); }
    std::optional<PipeReader> take_stderr() { return take(stderr_); }

    const ProcessHandle& handle() const { return handle_; }
    std::uint64_t serial() const { return handle_.serial(); }
    std::expected<void, std::error_code> kill() const { return handle_.kill(); }
    std::expected<ExitStatus, std::error_code> wait() const { return handle_.wait(); }
    std::expected<std::optional<ExitStatus>, std::error_code> wait_for(std::chrono::milliseconds timeout) const {
        return handle_.wait_for(timeout);
    }

private:
    Child(ProcessHandle handle, bool kill_on_drop) : handle_(std::move(handle)), kill_on_drop_(kill_on_drop) {}
    template <class T>
    static std::optional<T> take(std::optional<T>& slot) {
        std::optional<T> out = std::move(slot);
        slot.reset();
        return out;
    }
    void drop();

    ProcessHandle handle_;
    bool kill_on_drop_;
    std::optional<PipeWriter> stdin_;
    std::optional<PipeReader> stdout_;
    std::optional<PipeReader> stderr_;
};

// Starts a process that nobody waits for; it runs on by itself. Pipes in the spec are refused.
std::expected<void, std::error_code> start_detached(const ProcessSpec& spec);

}  // namespace hadrel::host
