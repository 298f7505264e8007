#include "host/process.hpp"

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

#include "host/path_text.hpp"
#include "host/platform.hpp"
#include "support/eventually.hpp"
#include "support/process_watch.hpp"
#include "support/scoped_env.hpp"
#include "support/system_error.hpp"
#include "support/temp_dir.hpp"
#include "support/test_child.hpp"
#include "support/this_system.hpp"

namespace hadrel::host {
namespace {

using namespace std::chrono_literals;
using testing::ScopedCurrentDir;
using testing::ScopedEnv;
using testing::TempDir;
using testing::test_child;
using testing::test_child_program;

ProcessSpec shell(std::string script) {
    ProcessSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", std::move(script)};
    return spec;
}

// A failure as this system reports it, in the form the comparisons below use.
std::error_condition system_failure(std::errc posix, unsigned long windows) {
    return testing::system_error_code(posix, windows).default_error_condition();
}

// A copy of the test child under another name, which tells it apart by its path.
std::filesystem::path copy_of_child(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    const auto copy = folder / testing::program_file_name(name);
    std::filesystem::copy_file(test_child_program(), copy);
    return copy;
}

std::string utf8(const std::filesystem::path& path) {
    return path_to_utf8_lossy(path);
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
    ProcessSpec spec = test_child({"args", "7"});
    // Quotes and backslashes next to each other are where Windows command lines go wrong; the
    // Cyrillic one is lost in any code page but the wide command line.
    for (std::string arg : {"two words", "", "$HOME", "%PATH%", "a;b|c&d", "\"quoted\"", "back\\slash", "trailing\\",
                            "\\\"", "\\\\\"x y\\\\", "*", "Мир Ёж"})
        spec.args.push_back(arg);
    const Outcome r = run(spec);
    EXPECT_EQ(r.out,
              "[two words]\n[]\n[$HOME]\n[%PATH%]\n[a;b|c&d]\n[\"quoted\"]\n[back\\slash]\n[trailing\\]\n[\\\"]\n"
              "[\\\\\"x y\\\\]\n[*]\n[Мир Ёж]\n");
    EXPECT_EQ(r.code, 7);
}

TEST(ProcessTest, StreamsGoWhereTheSpecSays) {
    if (testing::on_windows()) GTEST_SKIP() << "the child is a shell script that reads /proc";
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

TEST(ProcessTest, NullStreamsGiveNothingAndTakeEverything) {
    ProcessSpec spec = test_child({"cat"});
    spec.stdin_mode = StdioMode::null;  // an input at its end at once
    spec.stdout_mode = StdioMode::pipe;
    spec.stderr_mode = StdioMode::null;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->take_stdin());
    EXPECT_FALSE(child->take_stderr());
    EXPECT_EQ(read_all(child->take_stdout()), "");
    EXPECT_FALSE(child->take_stdout()) << "a pipe end is taken once";
    EXPECT_EQ(child->wait()->code, 0);

    spec = test_child({"echo", "lost"});
    spec.stdout_mode = StdioMode::null;
    EXPECT_EQ(Child::start(spec)->wait()->code, 0);
}

TEST(ProcessTest, InputPipeFeedsTheChild) {
    ProcessSpec spec = test_child({"cat"});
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
    ProcessSpec spec = test_child({"close-input"});
    spec.stdin_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    auto in = child->take_stdin();
    ASSERT_TRUE(child->wait());
    auto written = in->write_all("nobody reads this");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().default_error_condition(), system_failure(std::errc::broken_pipe, testing::kWinNoData))
        << written.error().message();
}

TEST(ProcessTest, LongOutputIsReadWhileTheChildRuns) {
    // Far more than a pipe holds: the child would block forever if nobody read.
    const Outcome r = run(test_child({"zeros", "3000000"}));
    EXPECT_EQ(r.out.size(), 3000000u);
    EXPECT_EQ(r.code, 0);
}

TEST(ProcessTest, WorkingFolderIsTheChildsOnly) {
    TempDir dir;
    const auto before = std::filesystem::current_path();
    ProcessSpec spec = test_child({"pwd"});
    spec.working_dir = dir.path();
    EXPECT_EQ(run(spec).out, utf8(std::filesystem::canonical(dir.path())) + "\n");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(ProcessTest, StartFailuresAreTheSystemsErrors) {
    TempDir dir;
    std::ofstream(dir / "not-a-program") << "data";
    struct Case {
        std::filesystem::path program;
        std::optional<std::filesystem::path> working_dir;
        std::error_condition expected;
    };
    const auto not_found = system_failure(std::errc::no_such_file_or_directory, testing::kWinFileNotFound);
    const Case cases[] = {
        {dir / "missing", std::nullopt, not_found},
        {dir / "not-a-program", std::nullopt, system_failure(std::errc::permission_denied, testing::kWinBadExeFormat)},
        {"hadrel-no-such-program-anywhere", std::nullopt, not_found},
        {test_child_program(), dir / "no-such-folder",
         system_failure(std::errc::no_such_file_or_directory, testing::kWinDirectory)},
        {"", std::nullopt, not_found},
    };
    for (const auto& c : cases) {
        ProcessSpec spec;
        spec.program = c.program;
        spec.working_dir = c.working_dir;
        auto child = Child::start(spec);
        ASSERT_FALSE(child) << c.program;
        EXPECT_EQ(child.error().default_error_condition(), c.expected) << c.program << ": " << child.error().message();
    }
}

TEST(ProcessTest, BareNamesComeFromAbsolutePathFoldersOnly) {
    TempDir dir;
    const auto from_path = copy_of_child(dir / "bin", "hadrel-tool");
    copy_of_child(dir / "cwd", "hadrel-tool");
    ScopedCurrentDir cwd(dir / "cwd");

    const std::string bin = utf8(dir / "bin");
    const std::string sep(1, current_platform().path_list_separator);
    struct Case {
        std::string path;
        std::string expected_out;  // empty: not found
    };
    const Case cases[] = {
        {bin, utf8(from_path) + "\n"},
        {sep + bin, utf8(from_path) + "\n"},  // the empty entry is not the current folder
        {"", ""},
        {".", ""},
        {sep + sep, ""},
    };
    for (const auto& c : cases) {
        ScopedEnv path("PATH", c.path);
        ProcessSpec spec;
        spec.program = "hadrel-tool";
        spec.args = {"self"};
        if (c.expected_out.empty()) {
            auto child = Child::start(spec);
            ASSERT_FALSE(child) << "PATH=" << c.path;
            EXPECT_EQ(child.error().default_error_condition(),
                      system_failure(std::errc::no_such_file_or_directory, testing::kWinFileNotFound));
        } else {
            EXPECT_EQ(run(spec).out, c.expected_out) << "PATH=" << c.path;
        }
    }
}

TEST(ProcessTest, RelativeProgramPathIsTakenFromTheLaunchersFolderNotTheChilds) {
    TempDir dir;
    const auto launcher_side = copy_of_child(dir / "here", "tool");
    copy_of_child(dir / "there" / "here", "tool");
    ScopedCurrentDir cwd(dir.path());
    ProcessSpec spec;
    spec.program = std::filesystem::path("here") / testing::program_file_name("tool");
    spec.args = {"self"};
    spec.working_dir = dir / "there";
    EXPECT_EQ(run(spec).out, utf8(launcher_side) + "\n");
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
    if (testing::on_windows()) GTEST_SKIP() << "descriptors are listed through /proc, and the child is a shell script";
    const std::set<int> before = open_fds("self");
    // Another child's pipes stay open in the launcher while this one starts.
    ProcessSpec busy = test_child({"sleep"});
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

TEST(ProcessTest, APipeEndsWithItsChildWhateverWasStartedMeanwhile) {
    // A child started while another's pipes are open must not hold them: the first child's output
    // then reaches its end as soon as that child ends, though the second still runs.
    ProcessSpec first = test_child({"sleep"});
    first.stdin_mode = StdioMode::pipe;
    first.stdout_mode = StdioMode::pipe;
    first.kill_on_drop = true;
    auto a = Child::start(first);
    ASSERT_TRUE(a);
    ProcessSpec second = test_child({"sleep"});
    second.stdout_mode = StdioMode::pipe;
    second.kill_on_drop = true;
    auto b = Child::start(second);
    ASSERT_TRUE(b);

    auto out = a->take_stdout();
    ASSERT_TRUE(a->kill());
    ASSERT_EQ(a->wait()->code, 1);
    auto ready = out->wait_readable(std::chrono::minutes(1));
    ASSERT_TRUE(ready);
    ASSERT_TRUE(*ready) << "another child holds the pipe open";
    EXPECT_EQ(out->read_to_end().value_or("?"), "");
    EXPECT_FALSE(b->wait_for(0ms).value_or(std::nullopt)) << "the second child still runs";
}

TEST(ProcessTest, KillReportsExitCodeOne) {
    ProcessSpec spec = test_child({"sleep"});
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->kill());
    EXPECT_EQ(child->wait()->code, 1);
    EXPECT_TRUE(child->kill()) << "killing an ended process is no failure";
    EXPECT_EQ(child->wait()->code, 1) << "the status is kept";
}

TEST(ProcessTest, KillAfterTheEndKeepsTheRealCode) {
    auto child = Child::start(test_child({"exit", "5"}));
    ASSERT_TRUE(child);
    ASSERT_EQ(child->wait()->code, 5);
    EXPECT_TRUE(child->kill());
    EXPECT_EQ(child->wait()->code, 5);
}

// A program of the launcher that fails fatally writes its report and what it had written, and ends
// with 101 there and then: no exit handler, static destructor or (on Windows) library detach code
// runs, any of which may wait for ever on a thread that no longer runs.
TEST(ProcessTest, AFatalReportEndsTheProgramAtOnce) {
    const Outcome r = run(test_child({"fatal-exit", "no window"}));
    EXPECT_EQ(r.err, "error while running Hadrel Launcher: no window\n");
    EXPECT_EQ(r.out, "said before the end\n");
    EXPECT_EQ(r.code, 101);
}

// Nobody reads its standard error any more (a pipe whose reader has gone): the report is lost, but
// the program still ends with 101, not by SIGPIPE or by an exception from the write.
TEST(ProcessTest, AFatalReportThatCannotBeWrittenStillEndsWithItsStatus) {
    ProcessSpec spec = test_child({"read-line-fatal-exit", "no window"});
    spec.stdin_mode = StdioMode::pipe;
    spec.stdout_mode = StdioMode::pipe;
    spec.stderr_mode = StdioMode::pipe;
    auto child = Child::start(spec);
    ASSERT_TRUE(child);
    child->take_stderr().reset();
    auto in = child->take_stdin();
    ASSERT_TRUE(in->write_all("go\n"));
    EXPECT_EQ(read_all(child->take_stdout()), "said before the end\n");
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 101);
}

TEST(ProcessTest, DeathBySignalReadsAsShellCode) {
    if (testing::on_windows()) GTEST_SKIP() << "Windows has no signals";
    const Outcome r = run(shell("kill -TERM $$"));
    EXPECT_EQ(r.code, 128 + 15);
}

TEST(ProcessTest, ManyThreadsWaitWhileOneKills) {
    auto child = Child::start(test_child({"sleep"}));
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
    ProcessSpec spec = test_child({"read-line-exit", "4"});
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
    auto running = Child::start(test_child({"sleep"}));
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
        ProcessSpec spec = test_child({"sleep"});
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
    ProcessSpec spec = test_child({"echo", "moved"});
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
    auto a = Child::start(test_child({"exit", "0"}));
    auto b = Child::start(test_child({"exit", "0"}));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->serial(), b->serial());
    EXPECT_EQ(a->handle().serial(), a->serial());
    a->wait();
    b->wait();
}

TEST(ProcessTest, ReaderWaitsForDataOrTheEnd) {
    ProcessSpec spec = test_child({"read-line-echo"});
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
    ProcessSpec spec = test_child({"write-file", "done", "ran"});
    spec.working_dir = dir.path();
    spec.stdout_mode = StdioMode::null;
    ASSERT_TRUE(start_detached(spec));
    // Nothing to wait on: look for what it leaves behind.
    std::string text;
    testing::eventually(
        [&] {
            std::ifstream(marker) >> text;
            return !text.empty();
        },
        std::chrono::minutes(2));
    EXPECT_EQ(text, "ran");
}

TEST(ProcessTest, DetachedStartRefusesPipes) {
    ProcessSpec spec = test_child({"exit", "0"});
    spec.stdout_mode = StdioMode::pipe;
    auto started = start_detached(spec);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), std::errc::invalid_argument);
}

// The process ids "start-sleeper" prints: its own and its child's.
std::vector<long> sleeper_ids(std::optional<PipeReader> out) {
    std::string line;
    char c = 0;
    while (out && out->read(std::span(&c, 1)).value_or(0) == 1 && c != '\n') line += c;
    std::istringstream in(line);
    std::vector<long> ids;
    for (long id = 0; in >> id;) ids.push_back(id);
    EXPECT_EQ(ids.size(), 2u) << line;
    return ids;
}

// Waits (a minute at most for each) for each process to end; true when all have.
bool all_end(const std::vector<long>& ids) {
    return std::ranges::all_of(ids, [](long id) { return testing::process_ends(id, std::chrono::minutes(1)); });
}

TEST(ProcessTest, KillingAGroupEndsWhatItsHeadStarted) {
    ProcessSpec spec = test_child({"start-sleeper"});
    spec.stdout_mode = StdioMode::pipe;
    spec.own_group = true;
    spec.kill_on_drop = true;
    auto head = Child::start(spec);
    ASSERT_TRUE(head);
    const std::vector<long> ids = sleeper_ids(head->take_stdout());
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_TRUE(head->kill());
    EXPECT_EQ(head->wait()->code, 1);
    EXPECT_TRUE(all_end(ids)) << "the head's own child survived it";
}

TEST(ProcessTest, AGroupOutlivesTheLauncherThatStartedIt) {
    // "group-then-exit" plays the launcher: it starts a group and exits without ending it, as a
    // launcher that is closed or crashes. Only a kill ends a group: the game and what it started
    // run on.
    ProcessSpec spec = test_child({"group-then-exit"});
    spec.stdout_mode = StdioMode::pipe;
    auto launcher = Child::start(spec);
    ASSERT_TRUE(launcher);
    const std::vector<long> ids = sleeper_ids(launcher->take_stdout());
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(launcher->wait()->code, 0);
    // Long enough for the system to have taken down what the launcher's end would take down.
    std::this_thread::sleep_for(2s);
    for (const long id : ids) EXPECT_TRUE(testing::process_runs(id)) << "process " << id << " ended with the launcher";
    for (const long id : ids) testing::end_process(id);
    EXPECT_TRUE(all_end(ids));
}

}  // namespace
}  // namespace hadrel::host
