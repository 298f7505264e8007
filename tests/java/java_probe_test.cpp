#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "java/java.hpp"
#include "support/scoped_env.hpp"
#include "support/script_file.hpp"
#include "support/temp_dir.hpp"

namespace hadrel {
namespace {

using namespace std::chrono_literals;
using testing::write_script;

struct Expect {
    std::string version;
    std::uint32_t major;
};

TEST(JavaProbeTest, FirstLineOfTheErrorStreamOfStandIns) {
    testing::TempDir dir;
    struct Case {
        const char* what;
        std::string script;
        std::optional<Expect> expected;
    };
    const Case cases[] = {
        {"a version line, then more",
         R"(echo 'openjdk version "21.0.2" 2024-01-16 LTS' >&2; echo 'OpenJDK Runtime' >&2)",
         Expect{R"(openjdk version "21.0.2" 2024-01-16 LTS)", 21}},
        {"a failing exit with a usable line", R"(echo 'java version "1.8.0_392"' >&2; exit 3)",
         Expect{R"(java version "1.8.0_392")", 8}},
        {"the version on standard output only", R"(echo 'openjdk version "21"')", std::nullopt},
        {"nothing at all", "exit 0", std::nullopt},
        {"an empty first line", R"(echo >&2; echo 'openjdk version "21"' >&2)", std::nullopt},
        {"notice lines first", R"(echo 'Picked up _JAVA_OPTIONS: -Xmx2g' >&2; echo 'NOTE: Picked up JDK_JAVA_OPTIONS: -Xss32m' >&2; echo 'openjdk version "21"' >&2)",
         Expect{R"(openjdk version "21")", 21}},
        {"a notice line only", R"(echo 'Picked up JAVA_TOOL_OPTIONS: -Xss32m' >&2)", std::nullopt},
        {"a notice in pieces, then CR LF", R"(printf 'Picked up ' >&2; sleep 0.1; printf 'JAVA_TOOL_OPTIONS: -Xss3m\r\nopenjdk version "17"\r\n' >&2)",
         Expect{R"(openjdk version "17")", 17}},
        {"blanks and CR LF around the line", R"(printf ' \t openjdk version "17.0.1"  \r\nnext\n' >&2)",
         Expect{R"(openjdk version "17.0.1")", 17}},
        {"no line feed at all", R"(printf 'openjdk version "11"' >&2)", Expect{R"(openjdk version "11")", 11}},
        {"bytes that are not UTF-8", R"(printf '\377 version "21"\n' >&2)", Expect{"\uFFFD version \"21\"", 21}},
        {"a long error stream", R"(echo 'openjdk version "21"' >&2; head -c 2000000 /dev/zero >&2)",
         Expect{R"(openjdk version "21")", 21}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto program = write_script(dir / ("java-" + std::to_string(n++)), c.script);
        const auto got = probe_java(program);
        if (!c.expected) {
            EXPECT_FALSE(got) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->executable, program) << c.what;
        EXPECT_EQ(got->version, c.expected->version) << c.what;
        EXPECT_EQ(got->major, c.expected->major) << c.what;
    }
}

TEST(JavaProbeTest, ProbeRunsWithoutAConsoleWindow) {
    const auto spec = java_probe_spec("java");
    EXPECT_EQ(spec.args, std::vector<std::string>{"-version"});
    EXPECT_EQ(spec.stdout_mode, host::StdioMode::null);
    EXPECT_EQ(spec.stderr_mode, host::StdioMode::pipe);
    EXPECT_EQ(spec.creation_flags, 0x08000000u);
}

TEST(JavaProbeTest, ProgramsThatCannotRunYieldNothing) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "a-folder");
    for (const auto& program : {dir / "missing", dir / "a-folder", std::filesystem::path()})
        EXPECT_FALSE(probe_java(program)) << program;
}

TEST(JavaProbeTest, AProgramThatNeverEndsIsGivenUp) {
    testing::TempDir dir;
    // One answers and then lingers, one says nothing and lingers: both are past the limit.
    for (const char* script : {R"(echo 'openjdk version "21"' >&2; exec sleep 1000)", "exec sleep 1000"}) {
        const auto program = write_script(dir / "java", script);
        EXPECT_FALSE(probe_java(program, 200ms)) << script;
    }
}

TEST(JavaProbeTest, TheMachinesRealJvm) {
    const auto by_name = probe_java("java");
    ASSERT_TRUE(by_name) << "java is on PATH on the test machines";
    EXPECT_EQ(by_name->executable, "java");
    EXPECT_GE(by_name->major, 17u);
    EXPECT_TRUE(by_name->version.find(" version \"") != std::string::npos) << by_name->version;

    const std::filesystem::path debian_jdk = "/usr/lib/jvm/java-17-openjdk-amd64/bin/java";
    if (std::filesystem::exists(debian_jdk)) {
        const auto by_path = probe_java(debian_jdk);
        ASSERT_TRUE(by_path);
        EXPECT_EQ(by_path->major, 17u);
    }
}

TEST(JavaProbeTest, TheRealJvmIsJudgedPastItsOptionsNotice) {
    // With options in the environment the JVM's first line is "Picked up JAVA_TOOL_OPTIONS: ...".
    const auto plain = probe_java("java");
    ASSERT_TRUE(plain);
    testing::ScopedEnv options("JAVA_TOOL_OPTIONS", "-Xss32m");
    const auto judged = probe_java("java");
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->version, plain->version);
    EXPECT_EQ(judged->major, plain->major);
}

}  // namespace
}  // namespace hadrel
