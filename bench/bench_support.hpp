#pragma once
// What the benchmarks share: a deterministic generator, the loopback file server in a child
// process, running a tool, sha1sum across the cores, timing, medians and peak memory.

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace hadrel::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A small deterministic generator, so every run serves the same files.
struct XorShift {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    std::uint64_t log_uniform(double lo, double hi) {
        return static_cast<std::uint64_t>(std::exp(std::log(lo) + unit() * (std::log(hi) - std::log(lo))));
    }
};

// Nothing a benchmark does may go through a proxy, ours or a tool's.
inline void clear_proxy_variables() {
    for (const char* name : {"ALL_PROXY", "all_proxy", "HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy"})
        ::unsetenv(name);
}

// The loopback server runs in a child process, so its memory is not counted as ours.
struct ServerProcess {
    pid_t pid = -1;
    int port = 0;
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Serves the files under `root` on 127.0.0.1. Fork before any thread of the caller exists.
inline void start_server(ServerProcess& server, const fs::path& root) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    server.pid = ::fork();
    if (server.pid == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the benchmark, even when it stops on a failure
        httplib::Server s;
        s.new_task_queue = [] { return new httplib::ThreadPool(16); };
        s.set_tcp_nodelay(true);
        s.set_mount_point("/", root.string());
        int port = s.bind_to_any_port("127.0.0.1");
        if (::write(fds[1], &port, sizeof port) != sizeof port) std::_Exit(1);
        ::close(fds[1]);
        s.listen_after_bind();
        std::_Exit(0);
    }
    ::close(fds[1]);
    if (::read(fds[0], &server.port, sizeof server.port) != sizeof server.port) std::exit(1);
    ::close(fds[0]);
}

// Runs a tool found on PATH with its output discarded; its exit code, -1 when it did not start.
inline int run_process(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// sha1sum over the files with one process per core; the wall time.
inline double time_sha1sum(const std::vector<fs::path>& files) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::vector<std::string>> groups(cores, std::vector<std::string>{"sha1sum"});
    for (std::size_t i = 0; i < files.size(); ++i) groups[i % cores].push_back(files[i].string());
    const auto start = Clock::now();
    std::vector<std::thread> waiters;
    for (auto& g : groups) waiters.emplace_back([&g] { run_process(g); });
    for (auto& w : waiters) w.join();
    return seconds_since(start);
}

// A fresh folder under /tmp for one run, removed with everything in it at the end.
class WorkFolder {
public:
    WorkFolder() {
        char pattern[] = "/tmp/hadrel-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::exit(1);
        path_ = pattern;
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
inline double best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// CPU seconds (user and system) used so far by this process, or by its children that have ended.
inline double cpu_seconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long peak_rss_kib() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace hadrel::bench
