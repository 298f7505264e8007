#include "host/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/script_file.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::host {
namespace {

using namespace std::chrono_literals;
using testing::ScopedCurrentDir;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_script;

ProcessSpec shell(std::string script) {
    ProcessSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", std::move(script)};
    return spec;
}

std::string read_all(std::optional<PipeReader> pipe) {
    EXPECT_TRUE(pipe.has_value());
    if (!pipe) return {};
    auto text = pipe->read_to_end();
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

struct Outcome {
    std::string out;
    std::string err;
    int code;
};

// Starts the spec with both outputs piped and collects everything.
Outcome run(ProcessSpec spec) {
    spec.stdout_mode = StdioMode::pipe;
    spec.stderr_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    EXPECT_TRUE(child.has_value()) << (child ? "" : child.error().message());
    if (!child) return {};
    auto err =
        std::async(std::launch::async, [pipe = child->take_stderr()]() mutable { return read_all(std::move(pipe)); });
    Outcome r;
    r.out = read_all(child->take_stdout());
    r.err = err.get();
    auto status = child->wait();
    EXPECT_TRUE(status.has_value());
    r.code = status ? status->code : -1;
    return r;
}

TEST(ProcessTest, ArgumentsReachTheChildWholeAndUninterpreted) {
    ProcessSpec spec = shell("printf '[%s]\\n' \"$@\"; exit 7");
    spec.args.push_back("sh");  // $0
    for (std::string arg : {"two words", "", "$HOME", "a;b|c", "\"quoted\"", "back\\slash", "*"})
        spec.args.push_back(arg);
    const Outcome r = run(spec);
    EXPECT_EQ(r.out, "[two words]\n[]\n[$HOME]\n[a;b|c]\n[\"quoted\"]\n[back\\slash]\n[*]\n");
    EXPECT_EQ(r.code, 7);
}

TEST(ProcessTest, StreamsGoWhereTheSpecSays) {
    // The child reports where each of its streams leads; stdout is null, stderr a pipe.
    ProcessSpec spec =
        shell("in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); echo $in $out >&2; echo lost");
    spec.stdin_mode = StdioMode::null;
    spec.stdout_mode = StdioMode::null;
    spec.stderr_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->take_stdout());
    const std::string err = read_all(child->take_stderr());
    EXPECT_EQ(err, "/dev/null /dev/null\n");
    EXPECT_FALSE(child->take_stderr()) << "a pipe end is taken once";
    EXPECT_EQ(child->wait()->code, 0);
}

TEST(ProcessTest, InputPipeFeedsTheChild) {
    ProcessSpec spec;
    spec.program = "cat";
    spec.stdin_mode = StdioMode::pipe;
    spec.stdout_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    {
        auto in = child->take_stdin();
        ASSERT_TRUE(in);
        ASSERT_TRUE(in->write_all("through the pipe"));
    }  // closing the input ends cat
    EXPECT_EQ(read_all(child->take_stdout()), "through the pipe");
    EXPECT_EQ(child->wait()->code, 0);
}

TEST(ProcessTest, WritingToAChildThatClosedItsInputFailsInsteadOfEndingUs) {
    ProcessSpec spec = shell("exec 0<&-; exit 0");
    spec.stdin_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    auto in = child->take_stdin();
    ASSERT_TRUE(child->wait());
    auto written = in->write_all("nobody reads this");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), std::errc::broken_pipe);
}

TEST(ProcessTest, LongOutputIsReadWhileTheChildRuns) {
    // Far more than a pipe holds: the child would block forever if nobody read.
    const Outcome r = run(shell("head -c 3000000 /dev/zero"));
    EXPECT_EQ(r.out.size(), 3000000u);
    EXPECT_EQ(r.code, 0);
}

TEST(ProcessTest, WorkingFolderIsTheChildsOnly) {
    TempDir dir;
    const auto before = std::filesystem::current_path();
    ProcessSpec spec = shell("pwd -P");
    spec.working_dir = dir.path();
    EXPECT_EQ(run(spec).out, std::filesystem::canonical(dir.path()).string() + "\n");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(ProcessTest, StartFailuresAreTheSystemsErrors) {
    TempDir dir;
    std::ofstream(dir / "not-a-program") << "data";
    struct Case {
        std::filesystem::path program;
        std::optional<std::filesystem::path> working_dir;
        std::errc expected;
    };
    const Case cases[] = {
        {dir / "missing", std::nullopt, std::errc::no_such_file_or_directory},
        {dir / "not-a-program", std::nullopt, std::errc::permission_denied},
        {"hadrel-no-such-program-anywhere", std::nullopt, std::errc::no_such_file_or_directory},
        {"/bin/sh", dir / "no-such-folder", std::errc::no_such_file_or_directory},
        {"", std::nullopt, std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        ProcessSpec spec;
        spec.program = c.program;
        spec.working_dir = c.working_dir;
        auto child = Child::start(spec);
        ASSERT_FALSE(child) << c.program;
        EXPECT_EQ(child.error(), c.expected) << c.program << ": " << child.error().message();
    }
}

TEST(ProcessTest, BareNamesComeFromAbsolutePathFoldersOnly) {
    TempDir dir;
    write_script(dir / "bin" / "hadrel-tool", "echo from-path");
    write_script(dir / "cwd" / "hadrel-tool", "echo from-current-folder");
    ScopedCurrentDir cwd(dir / "cwd");

    struct Case {
        std::string path;
        std::string expected_out;  // empty: not found
    };
    const Case cases[] = {
        {(dir / "bin").string(), "from-path\n"},
        {":" + (dir / "bin").string(), "from-path\n"},  // the empty entry is not the current folder
        {"", ""},
        {".", ""},
        {"::", ""},
    };
    for (const auto& c : cases) {
        ScopedEnv path("PATH", c.path);
        ProcessSpec spec;
        spec.program = "hadrel-tool";
        if (c.expected_out.empty()) {
            auto child = Child::start(spec);
            ASSERT_FALSE(child) << "PATH=" << c.path;
            EXPECT_EQ(child.error(), std::errc::no_such_file_or_directory);
        } else {
            EXPECT_EQ(run(spec).out, c.expected_out) << "PATH=" << c.path;
        }
    }
}

TEST(ProcessTest, RelativeProgramPathIsTakenFromTheLaunchersFolderNotTheChilds) {
    TempDir dir;
    write_script(dir / "here" / "tool", "echo launcher-side");
    write_script(dir / "there" / "here" / "tool", "echo child-side");
    ScopedCurrentDir cwd(dir.path());
    ProcessSpec spec;
    spec.program = "here/tool";
    spec.working_dir = dir / "there";
    EXPECT_EQ(run(spec).out, "launcher-side\n");
}

// The descriptors of a process, by number.
std::set<int> open_fds(const std::string& pid) {
    std::set<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + pid + "/fd"))
        fds.insert(std::stoi(entry.path().filename().string()));
    return fds;
}

// What a descriptor of a process refers to ("pipe:[1234]", a path, ...).
std::string fd_target(const std::string& pid, int fd) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + pid + "/fd/" + std::to_string(fd), ec).string();
}

TEST(ProcessTest, AChildGetsNoneOfTheLaunchersOwnDescriptors) {
    const std::set<int> before = open_fds("self");
    // Another child's pipes stay open in the launcher while this one starts.
    ProcessSpec busy = shell("exec sleep 1000");
    busy.stdin_mode = StdioMode::pipe;
    busy.stdout_mode = StdioMode::pipe;
    busy.stderr_mode = StdioMode::pipe;
    busy.kill_on_drop = true;
    auto other = Child::start(busy);
    ASSERT_TRUE(other);

    ProcessSpec spec = shell("echo $$; exec sleep 1000");
    spec.stdout_mode = StdioMode::pipe;
    spec.kill_on_drop = true;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    auto out = child->take_stdout();
    std::string pid;
    for (char c; out->read(std::span(&c, 1)).value_or(0) == 1 && c != '\n';) pid += c;

    // Beyond its own three streams, the child must hold none of the pipes the launcher opened (the
    // other child's ends, this child's reading end). Descriptors the test program was started with
    // (a build tool's pipe) or a sanitizer's own are not the launcher's to close.
    std::set<std::string> launcher_pipes;
    for (const int fd : open_fds("self")) {
        const std::string target = fd_target("self", fd);
        if (!before.contains(fd) && target.starts_with("pipe:")) launcher_pipes.insert(target);
    }
    ASSERT_FALSE(launcher_pipes.empty());
    for (const int fd : open_fds(pid))
        if (fd > 2) {
            EXPECT_FALSE(launcher_pipes.contains(fd_target(pid, fd))) << "descriptor " << fd;
        }
}

TEST(ProcessTest, KillReportsExitCodeOne) {
    ProcessSpec spec = shell("exec sleep 1000");
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->kill());
    EXPECT_EQ(child->wait()->code, 1);
    EXPECT_TRUE(child->kill()) << "killing an ended process is no failure";
    EXPECT_EQ(child->wait()->code, 1) << "the status is kept";
}

TEST(ProcessTest, KillAfterTheEndKeepsTheRealCode) {
    auto child = Child::start(shell("exit 5"));
    ASSERT_TRUE(child);
    ASSERT_EQ(child->wait()->code, 5);
    EXPECT_TRUE(child->kill());
    EXPECT_EQ(child->wait()->code, 5);
}

TEST(ProcessTest, DeathBySignalReadsAsShellCode) {
    const Outcome r = run(shell("kill -TERM $$"));
    EXPECT_EQ(r.code, 128 + 15);
}

TEST(ProcessTest, ManyThreadsWaitWhileOneKills) {
    auto child = Child::start(shell("exec sleep 1000"));
    ASSERT_TRUE(child);
    const ProcessHandle handle = child->handle();
    std::vector<std::future<int>> waiters;
    for (int i = 0; i < 6; ++i)
        waiters.push_back(std::async(std::launch::async, [handle] {
            auto status = handle.wait();
            return status ? status->code : -1;
        }));
    ASSERT_TRUE(handle.kill());
    for (auto& w : waiters) EXPECT_EQ(w.get(), 1);
}

TEST(ProcessTest, ManyThreadsSeeANormalEnd) {
    ProcessSpec spec = shell("read line; exit 4");
    spec.stdin_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    auto in = child->take_stdin();
    std::vector<std::future<int>> waiters;
    for (int i = 0; i < 6; ++i)
        waiters.push_back(std::async(std::launch::async, [handle = child->handle()] {
            auto status = handle.wait();
            return status ? status->code : -1;
        }));
    in.reset();  // end of input: the child ends on its own
    for (auto& w : waiters) EXPECT_EQ(w.get(), 4);
}

TEST(ProcessTest, WaitForGivesUpOnlyWhileTheProcessRuns) {
    auto running = Child::start(shell("exec sleep 1000"));
    ASSERT_TRUE(running);
    auto still = running->wait_for(20ms);
    ASSERT_TRUE(still);
    EXPECT_FALSE(*still);
    ASSERT_TRUE(running->kill());
    auto ended = running->wait_for(std::chrono::minutes(1));
    ASSERT_TRUE(ended && *ended);
    EXPECT_EQ((*ended)->code, 1);
}

TEST(ProcessTest, DroppingTheChildKillsItOnlyWhenMarked) {
    for (const bool mark : {true, false}) {
        ProcessSpec spec = shell("exec sleep 1000");
        spec.kill_on_drop = mark;
        std::optional<ProcessHandle> handle;
        {
            auto child = Child::start(spec);
            ASSERT_TRUE(child);
            handle = child->handle();
        }
        if (mark) {
            EXPECT_EQ(handle->wait()->code, 1);
        } else {
            auto still = handle->wait_for(20ms);
            ASSERT_TRUE(still);
            EXPECT_FALSE(*still) << "an unmarked process runs on";
            ASSERT_TRUE(handle->kill());
            EXPECT_EQ(handle->wait()->code, 1);
        }
    }
}

TEST(ProcessTest, MovedChildKeepsItsProcessAndPipes) {
    ProcessSpec spec = shell("echo moved");
    spec.stdout_mode = StdioMode::pipe;
    spec.kill_on_drop = true;
    auto started = Child::start(spec);
    ASSERT_TRUE(started);
    Child child = std::move(*started);
    Child other = std::move(child);
    EXPECT_EQ(read_all(other.take_stdout()), "moved\n");
    EXPECT_EQ(other.wait()->code, 0);
}

TEST(ProcessTest, SerialsDifferPerStartAndAreSharedByHandles) {
    auto a = Child::start(shell("exit 0"));
    auto b = Child::start(shell("exit 0"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->serial(), b->serial());
    EXPECT_EQ(a->handle().serial(), a->serial());
    a->wait();
    b->wait();
}

TEST(ProcessTest, ReaderWaitsForDataOrTheEnd) {
    ProcessSpec spec = shell("read line; echo \"$line\"");
    spec.stdin_mode = StdioMode::pipe;
    spec.stdout_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    auto in = child->take_stdin();
    auto out = child->take_stdout();
    auto ready = out->wait_readable(20ms);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(*ready) << "nothing written yet";
    ASSERT_TRUE(in->write_all("ping\n"));
    ready = out->wait_readable(std::chrono::minutes(1));
    ASSERT_TRUE(ready);
    EXPECT_TRUE(*ready);
    EXPECT_EQ(out->read_to_end().value_or(""), "ping\n");
    EXPECT_EQ(child->wait()->code, 0);
}

TEST(ProcessTest, DetachedStartRunsOnByItself) {
    TempDir dir;
    const auto marker = dir / "done";
    ProcessSpec spec = shell("echo ran > done");
    spec.working_dir = dir.path();
    spec.stdout_mode = StdioMode::null;
    ASSERT_TRUE(start_detached(spec));
    // Nothing to wait on: look for what it leaves behind.
    for (int i = 0; i < 6000 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(10ms);
    std::string text;
    for (int i = 0; i < 6000 && text.empty(); ++i) {
        std::ifstream(marker) >> text;
        if (text.empty()) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(text, "ran");
}

TEST(ProcessTest, DetachedStartRefusesPipes) {
    ProcessSpec spec = shell("exit 0");
    spec.stdout_mode = StdioMode::pipe;
    auto started = start_detached(spec);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), std::errc::invalid_argument);
}

}  // namespace
}  // namespace hadrel::host
