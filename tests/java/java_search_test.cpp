#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/file_io.hpp"
#include "java/java.hpp"
#include "java/java_search_task.hpp"
#include "support/eventually.hpp"
#include "support/java_stand_in.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::java_stand_in;

// Stand-ins log each probe, and the bare name "java" finds nothing on the process's own PATH
// unless a test puts something there.
class JavaSearchTest : public ::testing::Test {
protected:
    JavaSearchTest() : empty_path_("PATH", (dir_ / "empty").string()) { fs::create_directories(dir_ / "empty"); }

    fs::path stand_in(const std::string& name, const std::string& line) {
        return java_stand_in(dir_ / name, line, log_path());
    }
    fs::path log_path() const { return dir_ / "probes.log"; }
    std::vector<std::string> probed() const {
        std::vector<std::string> out;
        std::ifstream in(log_path());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    JavaSearchInputs inputs() const {
        JavaSearchInputs i;
        i.platform = &host::kLinux;
        return i;
    }
    std::string home(const std::string& name) const { return (dir_ / name).string(); }

    testing::TempDir dir_;
    testing::ScopedEnv empty_path_;
};

TEST_F(JavaSearchTest, FirstCandidateThatIsNewEnoughWinsAndLaterOnesAreNeverProbed) {
    const auto old = stand_in("old", R"(java version "1.8.0_392")");
    const auto mid = stand_in("mid", R"(openjdk version "17.0.9")");
    stand_in("new", R"(openjdk version "21.0.2")");
    auto in = inputs();
    in.env.java_home = home("old");
    in.env.path = home("mid") + "/bin:" + home("new") + "/bin";
    const auto found = search_java(Settings{}, 17, in);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found->executable, mid);
    EXPECT_EQ(found->major, 17u);
    EXPECT_EQ(probed(), (std::vector<std::string>{old.string(), mid.string()}));
}

TEST_F(JavaSearchTest, EachPathIsProbedOnce) {
    const auto java = stand_in("jdk", R"(openjdk version "11.0.2")");
    auto in = inputs();
    in.env.java_home = home("jdk");
    in.env.path = home("jdk") + "/bin:" + home("jdk") + "//bin/:" + home("jdk") + "/./bin";
    const auto found = search_java(Settings{}, 21, in);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(),
              new_launcher_error(ErrorCode::java_not_found, "Не найдена Java 21+. Укажите путь к java в настройках."));
    EXPECT_EQ(probed(), (std::vector<std::string>{java.string()}));
}

TEST_F(JavaSearchTest, TheUsersOwnPathIsTheOnlyCandidate) {
    stand_in("on-path", R"(openjdk version "21.0.2")");
    const auto own = stand_in("own", R"(openjdk version "17.0.9")");
    auto in = inputs();
    in.env.path = home("on-path") + "/bin";
    Settings settings;
    settings.javaAuto = false;
    settings.javaPath = "  " + own.string() + "\t";
    EXPECT_FALSE(search_java(settings, 21, in)) << "a suitable Java on PATH is not looked at";
    const auto found = search_java(settings, 17, in);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->executable, own);
    EXPECT_EQ(probed(), (std::vector<std::string>{own.string(), own.string()}));
}

TEST_F(JavaSearchTest, VendorFolderRuntimesAreFound) {
    const auto runtime = stand_in("jvm/temurin-21-jdk-amd64", R"(openjdk version "21.0.5" 2024-10-15 LTS)");
    stand_in("jvm/JDK-99", R"(openjdk version "99")");
    auto in = inputs();
    in.vendor_roots = {dir_ / "jvm"};
    const auto found = search_java(Settings{}, 21, in);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->executable, runtime);
}

TEST_F(JavaSearchTest, TheBareNameComesLastAndFromPathOnly) {
    // A java in the current folder is never the bare name's answer.
    stand_in("cwd", R"(openjdk version "21")");
    fs::copy_file(dir_ / "cwd" / "bin" / "java", dir_ / "cwd" / "java");
    testing::ScopedCurrentDir cwd(dir_ / "cwd");
    auto in = inputs();
    in.env.path = "";  // an empty entry: the bare name, in the PATH position
    EXPECT_FALSE(search_java(Settings{}, 17, in));

    stand_in("system", R"(openjdk version "21")");
    testing::ScopedEnv path("PATH", home("system") + "/bin");
    const auto found = search_java(Settings{}, 17, in);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->executable, "java");
    EXPECT_EQ(to_java_info(*found).path, "java");
}

TEST_F(JavaSearchTest, AProbeThatHangsDoesNotHangTheSearch) {
    // An absolute sleep: the test leaves PATH empty, and a "not found" line must not stand in for a hang.
    testing::write_script(dir_ / "stuck" / "bin" / "java", "exec /bin/sleep 1000");
    const auto good = stand_in("good", R"(openjdk version "21")");
    auto in = inputs();
    in.env.java_home = home("stuck");
    in.env.path = home("good") + "/bin";
    // Long enough for the good stand-in to answer on a loaded machine; the stuck one only ends by it.
    in.probe_limit = 3s;
    const auto found = search_java(Settings{}, 21, in);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->executable, good);
}

// A search begun before the required major is known probes what search_java would probe and
// gives its answer.
TEST_F(JavaSearchTest, ASearchTaskToldTheMajorLateAnswersAsTheSearch) {
    const auto old = stand_in("old", R"(java version "1.8.0_392")");
    const auto mid = stand_in("mid", R"(openjdk version "17.0.9")");
    const auto neu = stand_in("new", R"(openjdk version "21.0.2")");
    auto in = inputs();
    in.env.java_home = home("old");
    in.env.path = home("mid") + "/bin:" + home("new") + "/bin";
    struct Case {
        std::uint32_t required;
        std::optional<fs::path> found;
        std::vector<std::string> probed;
    };
    for (const Case& c : {Case{17, mid, {old.string(), mid.string()}},
                          Case{21, neu, {old.string(), mid.string(), neu.string()}},
                          Case{25, std::nullopt, {old.string(), mid.string(), neu.string()}}}) {
        fs::remove(log_path());
        JavaSearchTask task(Settings{}, in);
        task.require(c.required);
        const auto got = task.result();
        EXPECT_EQ(probed(), c.probed) << "required " << c.required;
        if (c.found) {
            ASSERT_TRUE(got) << got.error().message;
            EXPECT_EQ(got->executable, *c.found);
        } else {
            EXPECT_EQ(got, search_java(Settings{}, c.required, in));
        }
    }
}

// A task dropped unfinished (the launch failed or was cancelled before Java was needed) ends at
// once: a probe still running is killed, a search waiting for the required major stops waiting.
TEST_F(JavaSearchTest, ADroppedSearchTaskStopsItsProbe) {
    const fs::path pid_file = dir_ / "stuck.pid";
    testing::write_script(dir_ / "stuck" / "bin" / "java",
                          "echo $$ > '" + pid_file.string() + "'\nexec /bin/sleep 1000");
    stand_in("answers", R"(openjdk version "21")");
    for (const std::string home_name : {"stuck", "answers"}) {
        auto in = inputs();
        in.env.java_home = home(home_name);
        in.probe_limit = std::chrono::minutes(30);  // only the stop can end the stuck probe
        {
            JavaSearchTask task(Settings{}, in);
            const auto started = [&] {
                return home_name == "stuck" ? host::read_file(pid_file).value_or("").find('\n') != std::string::npos
                                            : !probed().empty();
            };
            ASSERT_TRUE(testing::eventually(started, std::chrono::seconds(60), 5ms))
                << home_name << ": the probe never started";
        }
        if (home_name == "stuck") {
            const pid_t pid = std::stoi(*host::read_file(pid_file));
            EXPECT_NE(::kill(pid, 0), 0) << "the stuck probe still runs";
        }
    }
}

// A launch cancelled while it waits for the search's answer: the wait ends with "CANCELLED" and
// the probe is killed, also when the probed program left a child holding its output open.
TEST_F(JavaSearchTest, ACancelEndsTheWaitForTheAnswerAndStopsTheProbe) {
    const fs::path pid_file = dir_ / "stuck.pid";
    testing::write_script(dir_ / "stuck" / "bin" / "java",
                          "echo $$ > '" + pid_file.string() + "'\n/bin/sleep 1000\n");
    auto in = inputs();
    in.env.java_home = home("stuck");
    in.probe_limit = std::chrono::minutes(30);  // only the cancel can end the stuck probe
    JavaSearchTask task(Settings{}, in);
    task.require(17);
    std::stop_source cancel;
    std::jthread canceller([&] {
        testing::eventually([&] { return host::read_file(pid_file).value_or("").find('\n') != std::string::npos; },
                            std::chrono::seconds(60), 5ms);
        cancel.request_stop();
    });
    EXPECT_EQ(task.result(cancel.get_token()), std::unexpected(launch_cancelled_error()));
    canceller.join();
    const pid_t pid = std::stoi(host::read_file(pid_file).value_or("0"));
    ASSERT_GT(pid, 0);
    // The answer may come before the probe's end: waiting here until the task is dropped would
    // hide that. The kill is asked for at once; the process is gone soon after.
    testing::eventually([&] { return ::kill(pid, 0) != 0; }, std::chrono::seconds(30), 5ms);
    EXPECT_NE(::kill(pid, 0), 0) << "the stuck probe still runs";
}

TEST(JavaInfoTest, RecordsAndTheirJson) {
    const JavaCandidate candidate{"/opt/jdk/bin/java", R"(openjdk version "21.0.2" 2024-01-16)", 21};
    EXPECT_EQ(java_candidate_json(candidate),
              R"({"executable":"/opt/jdk/bin/java","version":"openjdk version \"21.0.2\" 2024-01-16","major":21})");
    EXPECT_EQ(json::write_compact(to_java_info(candidate)),
              R"({"path":"/opt/jdk/bin/java","version":"openjdk version \"21.0.2\" 2024-01-16","major":21})");

    const JavaCandidate not_unicode{fs::path("/opt/\xff/bin/java"), "v", 21};
    EXPECT_EQ(java_candidate_json(not_unicode), std::nullopt);
    EXPECT_EQ(to_java_info(not_unicode).path, "/opt/\uFFFD/bin/java");
}

}  // namespace
}  // namespace hadrel
