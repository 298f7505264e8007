#pragma once
// Runs the stdio test host as a child: sends it call lines, closes its input, and collects every
// line it writes until it exits. The child inherits this process's environment (and so the
// temporary data folder a test has set).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"

extern char** environ;

namespace hadrel::testing {

struct HostRun {
    int exit_status = -1;
    std::map<std::string, json::Value> replies;  // by the call's id (compact JSON)
    std::vector<json::Value> events;             // the "payload" of each event line, in order
};

class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        close_read();
        close_write();
    }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void close_read() { close(0); }
    void close_write() { close(1); }

private:
    void close(int i) {
        if (fds_[i] >= 0) ::close(fds_[i]);
        fds_[i] = -1;
    }
    int fds_[2];
};

inline HostRun run_host(const std::vector<std::string>& calls) {
    HostRun run;
    Pipe in, out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read_end(), 0);
    posix_spawn_file_actions_adddup2(&actions, out.write_end(), 1);
    char* argv[] = {const_cast<char*>(HADREL_HOST_PATH), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, HADREL_HOST_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << HADREL_HOST_PATH;
    in.close_read();
    out.close_write();
    if (spawned != 0) return run;

    std::string input;
    for (const auto& call : calls) input += call + "\n";
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t n = ::write(in.write_end(), input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    in.close_write();

    std::string output;
    char buf[4096];
    for (ssize_t n; (n = ::read(out.read_end(), buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        output.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        auto line = json::parse_value(std::string_view(output).substr(start, end - start));
        EXPECT_TRUE(line.has_value()) << output.substr(start, end - start);
        if (!line) continue;
        if (const json::Value* id = line->find("id"))
            run.replies[json::write_compact(*id)] = *line;
        else if (const json::Value* payload = line->find("payload"))
            run.events.push_back(*payload);
    }
    EXPECT_EQ(start, output.size()) << "output ends inside a line";
    return run;
}

}  // namespace hadrel::testing
