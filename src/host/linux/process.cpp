// Child processes on Linux: posix_spawn, close-on-exec pipes, and waits that never lose a status.
//
// A process id may be given to another process once its child is reaped, so the process is
// reaped only under the state's mutex, and kill() sends its signal under the same mutex while the
// process is not yet reaped. Waiters block in waitid(WNOWAIT), which leaves the process a zombie
// for whichever of them reaps it.

#include "host/process.hpp"
#include "host/linux/errno_error.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <thread>
#include <utility>

#include "host/linux/owned_fd.hpp"
#include "host/linux/process_state.hpp"
#include "host/linux/program_search.hpp"

extern char** environ;

namespace hadrel::host {

namespace {

class FileActions {
public:
    FileActions() { ::posix_spawn_file_actions_init(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&attr_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attr_); }
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

// glibc 2.36 declares pidfd_open without C linkage, so the call goes through syscall().
int open_pidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
}

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

ExitStatus status_from(int wstatus, bool killed) {
    if (WIFEXITED(wstatus)) return {WEXITSTATUS(wstatus)};
    const int signal = WTERMSIG(wstatus);
    if (killed && signal == SIGKILL) return {1};
    return {128 + signal};
}

// Under the state's mutex: reaps the process when it has ended. True once the status is known.
std::expected<bool, std::error_code> try_reap_locked(ProcessState& s) {
    if (s.status) return true;
    int wstatus = 0;
    pid_t r;
    do {
        r = ::waitpid(s.pid, &wstatus, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return std::unexpected(errno_code(errno));
    if (r == 0) return false;
    s.status = status_from(wstatus, s.killed);
    return true;
}

// The parent's and the child's end of one standard stream.
struct StreamEnds {
    OwnedFd parent;
    OwnedFd child;
};

std::expected<StreamEnds, std::error_code> stream_ends(StdioMode mode, int stream, OwnedFd& null_device) {
    StreamEnds ends;
    if (mode == StdioMode::null) {
        if (null_device.get() < 0) {
            null_device = OwnedFd(::open("/dev/null", O_RDWR | O_CLOEXEC));
            if (null_device.get() < 0) return std::unexpected(errno_code(errno));
        }
    } else if (mode == StdioMode::pipe) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno_code(errno));
        const bool child_reads = stream == STDIN_FILENO;
        ends.child = OwnedFd(child_reads ? fds[0] : fds[1]);
        ends.parent = OwnedFd(child_reads ? fds[1] : fds[0]);
    }
    return ends;
}

}  // namespace

ProcessState::~ProcessState() {
    if (pidfd >= 0) ::close(pidfd);
    if (status) return;
    // Nobody waits any more: a thread of its own reaps the process when it ends, so it does not
    // stay behind as a zombie.
    try {
        std::thread([pid = pid] {
            int wstatus = 0;
            while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: the zombie stays until the launcher ends.
    }
}

std::uint64_t ProcessHandle::serial() const {
    return state_->serial;
}

std::expected<void, std::error_code> ProcessHandle::kill() const {
    ProcessState& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.group && !s.status) {
        // The head is not reaped yet (a zombie still holds its group's id), so the group is ours.
        // Whatever it started is ended too, even when the head itself has already ended.
        if (::kill(-s.pid, SIGKILL) != 0 && errno != ESRCH) return std::unexpected(errno_code(errno));
        s.killed = true;
        return {};
    }
    auto reaped = try_reap_locked(s);
    if (!reaped) return std::unexpected(reaped.error());
    if (*reaped) return {};
    if (::kill(s.pid, SIGKILL) != 0) return std::unexpected(errno_code(errno));
    s.killed = true;
    return {};
}

std::expected<bool, std::error_code> ProcessHandle::group_runs() const {
    ProcessState& s = *state_;
    std::lock_guard lock(s.mutex);
    auto reaped = try_reap_locked(s);
    if (!reaped) return std::unexpected(reaped.error());
    if (!*reaped) return true;
    if (!s.group) return false;
    // The group's id cannot go to another process while a process of the group is left.
    if (::kill(-s.pid, 0) == 0 || errno == EPERM) return true;
    if (errno == ESRCH) return false;
    return std::unexpected(errno_code(errno));
}

std::expected<ExitStatus, std::error_code> ProcessHandle::wait() const {
    ProcessState& s = *state_;
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            auto reaped = try_reap_locked(s);
            if (!reaped) return std::unexpected(reaped.error());
            if (*reaped) return *s.status;
        }
        siginfo_t info{};
        // ECHILD: another waiter reaped it meanwhile; the next round finds its status.
        if (::waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOWAIT) != 0 && errno != EINTR &&
            errno != ECHILD)
            return std::unexpected(errno_code(errno));
    }
}

std::expected<std::optional<ExitStatus>, std::error_code> ProcessHandle::wait_for(
    std::chrono::milliseconds timeout) const {
    using Clock = std::chrono::steady_clock;
    ProcessState& s = *state_;
    const auto deadline = Clock::now() + timeout;
    std::chrono::milliseconds nap{1};
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            auto reaped = try_reap_locked(s);
            if (!reaped) return std::unexpected(reaped.error());
            if (*reaped) return s.status;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (s.pidfd >= 0) {
            pollfd p{s.pidfd, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX)));
            if (r < 0 && errno != EINTR) return std::unexpected(errno_code(errno));
        } else {
            std::this_thread::sleep_for(std::min(nap, left));
            nap = std::min(nap * 2, std::chrono::milliseconds{20});
        }
    }
}

std::expected<Child, std::error_code> Child::start(const ProcessSpec& spec) {
    auto program = resolve_program(spec.program);
    if (!program) return std::unexpected(program.error());

    std::vector<std::string> argv_text;
    argv_text.reserve(spec.args.size() + 1);
    argv_text.push_back(spec.program.native());
    for (const auto& arg : spec.args) argv_text.push_back(arg);
    std::vector<char*> argv;
    for (auto& arg : argv_text) {
        if (arg.find('\0') != std::string::npos) return std::unexpected(errno_code(EINVAL));
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    FileActions actions;
    OwnedFd null_device;
    StreamEnds streams[3];
    const StdioMode modes[3] = {spec.stdin_mode, spec.stdout_mode, spec.stderr_mode};
    for (int stream = 0; stream < 3; ++stream) {
        auto ends = stream_ends(modes[stream], stream, null_device);
        if (!ends) return std::unexpected(ends.error());
        streams[stream] = std::move(*ends);
        const int source = modes[stream] == StdioMode::null ? null_device.get() : streams[stream].child.get();
        if (modes[stream] != StdioMode::inherit)
            if (int err = ::posix_spawn_file_actions_adddup2(actions.get(), source, stream); err != 0)
                return std::unexpected(errno_code(err));
    }
    if (spec.working_dir)
        if (int err = ::posix_spawn_file_actions_addchdir_np(actions.get(), spec.working_dir->c_str()); err != 0)
            return std::unexpected(errno_code(err));

    // The child starts with no blocked signals and SIGPIPE at its default, whatever this process
    // (or a library in it) chose for itself.
    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(attributes.get(), &none);
    ::posix_spawnattr_setsigdefault(attributes.get(), &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (spec.own_group) {
        ::posix_spawnattr_setpgroup(attributes.get(), 0);  // a group whose id is the child's own
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    ::posix_spawnattr_setflags(attributes.get(), flags);

    pid_t pid = 0;
    if (int err = ::posix_spawn(&pid, program->c_str(), actions.get(), attributes.get(), argv.data(), environ);
        err != 0)
        return std::unexpected(errno_code(err));

    auto state = std::make_shared<ProcessState>(pid, next_serial(), open_pidfd(pid), spec.own_group);
    Child child(ProcessHandle(std::move(state)), spec.kill_on_drop);
    if (streams[0].parent.get() >= 0) child.stdin_.emplace(streams[0].parent.release());
    if (streams[1].parent.get() >= 0) child.stdout_.emplace(streams[1].parent.release());
    if (streams[2].parent.get() >= 0) child.stderr_.emplace(streams[2].parent.release());
    return child;
}

}  // namespace hadrel::host
