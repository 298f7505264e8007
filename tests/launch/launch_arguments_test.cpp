// The JVM and game argument lists and the Java process command built from them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "java/java_command.hpp"
#include "launch/launch_arguments.hpp"
#include "support/record_from_json.hpp"
#include "support/variable_folders.hpp"
#include "support/version_fixtures.hpp"

namespace hadrel::testing {
namespace {

using Texts = std::vector<std::string>;

const LaunchVariables kVars = {
    {"memory_mb", "2048"},         {"natives_directory", "C:\\n"}, {"classpath", "."},
    {"auth_player_name", "Steve"}, {"resolution_width", "1280"},   {"version_name", "1.21.1"},
};

// A record whose only content is the given `arguments` (or none).
VersionDetails with_arguments(const std::string& arguments_json) {
    return record_from_json<VersionDetails>(
        R"({"id":"x","mainClass":"M","libraries":[],)"
        R"("downloads":{"client":{"url":"u","sha1":"s","size":1}},)"
        R"("assetIndex":{"id":"17","sha1":"s","size":1,"url":"u"})" +
        (arguments_json.empty() ? std::string() : ",\"arguments\":" + arguments_json) + "}");
}

VersionDetails with_jvm(const std::string& jvm_json) {
    return with_arguments(R"({"game":[],"jvm":)" + jvm_json + "}");
}

TEST(ResolveArgument, Table) {
    struct Case {
        const char* argument;
        Texts expected;
    };
    const Case cases[] = {
        {R"("--username")", {"--username"}},
        {R"("${auth_player_name}")", {"Steve"}},
        {R"("${nothing_known}")", {"${nothing_known}"}},
        {R"("")", {}},
        {R"({"rules":[],"value":"--x"})", {}},
        {R"({"rules":[{"action":"allow"}],"value":["--w","${resolution_width}",""]})", {"--w", "1280"}},
        {R"({"rules":[{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}],"value":"--x"})", {}},
        {R"({"rules":[{"action":"disallow","os":{"name":"windows"}},{"action":"allow"}],"value":"--x"})", {}},
        {R"({"rules":[{"action":"ALLOW"}],"value":"--x"})", {}},
        {R"({"rules":[{"action":"allow","features":{"has_custom_resolution":true}}],"value":"--width"})", {"--width"}},
        {R"({"rules":[{"action":"allow","features":{"is_demo_user":true}}],"value":"--demo"})", {}},
    };
    for (const Case& c : cases) {
        Texts out = {"before"};
        resolve_argument(record_from_json<Argument>(c.argument), kVars, host::kWindows, out);
        Texts expected = {"before"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected) << c.argument;
    }
}

TEST(BuildJvmArgs, Table) {
    struct Case {
        const char* what;
        std::string jvm;  // the record's jvm list; empty: no `arguments` at all
        std::string user;
        Texts expected;
    };
    const Case cases[] = {
        {"legacy record", "", "", {"-Xmx2048M", "-Djava.library.path=C:\\n"}},
        {"-cp and its value as two entries",
         R"(["-a","-cp","${classpath}","-b"])",
         "",
         {"-Xmx2048M", "-a", "-b", "-Djava.library.path=C:\\n"}},
        {"-cp ends one entry, its value starts the next",
         R"([{"rules":[{"action":"allow"}],"value":["-a","-cp"]},{"rules":[{"action":"allow"}],"value":["cp.jar","-b"]}])",
         "",
         {"-Xmx2048M", "-a", "-b", "-Djava.library.path=C:\\n"}},
        {"-classpath as the very last text",
         R"(["-a","-classpath"])",
         "",
         {"-Xmx2048M", "-a", "-Djava.library.path=C:\\n"}},
        {"-cp twice in a row drops the second as the value",
         R"(["-cp","-cp","-a"])",
         "",
         {"-Xmx2048M", "-a", "-Djava.library.path=C:\\n"}},
        {"disallowed -cp drops nothing",
         R"([{"rules":[{"action":"allow","os":{"name":"osx"}}],"value":"-cp"},"-a"])",
         "",
         {"-Xmx2048M", "-a", "-Djava.library.path=C:\\n"}},
        {"record names the native path",
         R"(["-Djava.library.path=${natives_directory}"])",
         "",
         {"-Xmx2048M", "-Djava.library.path=C:\\n"}},
        {"user option mentions the native path",
         "",
         "-Dorg.lwjgl.java.library.path.off=1",
         {"-Xmx2048M", "-Dorg.lwjgl.java.library.path.off=1"}},
        {"user options split on runs of blanks",
         "",
         "-XX:+UseG1GC \t  -Dn=${natives_directory}",
         {"-Xmx2048M", "-XX:+UseG1GC", "-Dn=C:\\n", "-Djava.library.path=C:\\n"}},
        {"user options split on Unicode white space",
         "",
         "\u00a0-Da=1\u3000-Db=2\u2028",
         {"-Xmx2048M", "-Da=1", "-Db=2", "-Djava.library.path=C:\\n"}},
        {"blank user options", "", "  \t ", {"-Xmx2048M", "-Djava.library.path=C:\\n"}},
        {"user -cp is kept", "", "-cp extra.jar", {"-Xmx2048M", "-cp", "extra.jar", "-Djava.library.path=C:\\n"}},
        {"user option that substitutes to nothing",
         "",
         "${empty} -Da",
         {"-Xmx2048M", "-Da", "-Djava.library.path=C:\\n"}},
    };
    LaunchVariables vars = kVars;
    vars["empty"] = "";
    for (const Case& c : cases) {
        const VersionDetails details = c.jvm.empty() ? with_arguments("") : with_jvm(c.jvm);
        EXPECT_EQ(build_jvm_args(details, vars, c.user, host::kWindows), c.expected) << c.what;
    }
}

TEST(BuildJvmArgs, MissingVariablesHaveFallbacks) {
    EXPECT_EQ(build_jvm_args(with_arguments(""), LaunchVariables{}, "", host::kWindows),
              (Texts{"-Xmx4096M", "-Djava.library.path="}));
}

TEST(BuildGameArgs, BuiltInListWhenTheRecordHasNeitherForm) {
    const auto details = record_from_json<VersionDetails>(kVersionWithNeither);
    Settings settings;
    settings.accessToken = "  tok ";
    const auto vars = build_launch_variables(details, {"Steve", "uuid-1"}, settings,
                                             variable_folders("/g", "/a", "/l", "/n"), host::kWindows);
    EXPECT_EQ(build_game_args(details, vars, host::kWindows),
              (Texts{"--username",    "Steve",   "--version", "rd-132211", "--gameDir",     "/g",  "--assetsDir", "/a",
                     "--assetIndex",  "pre-1.6", "--uuid",    "uuid-1",    "--accessToken", "tok", "--userType",  "msa",
                     "--versionType", "release", "--width",   "1280",      "--height",      "720"}));
    // Values come straight from the map, also when absent.
    const Texts from_empty = build_game_args(details, LaunchVariables{{"version_name", "${x}"}}, host::kWindows);
    ASSERT_EQ(from_empty.size(), 22u);
    EXPECT_EQ(from_empty[2], "--version");
    EXPECT_EQ(from_empty[3], "${x}");
    EXPECT_EQ(from_empty[1], "");
}

TEST(BuildGameArgs, OldStyleTextSplitAndSubstituted) {
    auto details = record_from_json<VersionDetails>(kVersionWithMinecraftArguments);
    details.minecraftArguments = "--username  ${auth_player_name}\t--demo ${empty} --x ${unknown}";
    LaunchVariables vars = kVars;
    vars["empty"] = "";
    EXPECT_EQ(build_game_args(details, vars, host::kWindows),
              (Texts{"--username", "Steve", "--demo", "", "--x", "${unknown}"}));
}

TEST(BuildGameArgs, RecordArgumentsWinOverOldStyleText) {
    VersionDetails details = with_arguments(R"({"game":[],"jvm":[]})");
    details.minecraftArguments = "--username x";
    EXPECT_EQ(build_game_args(details, kVars, host::kWindows), Texts{});

    const auto newer = record_from_json<VersionDetails>(kVersionWithArguments);
    // The custom resolution is on, the demo user off.
    EXPECT_EQ(build_game_args(newer, kVars, host::kWindows),
              (Texts{"--username", "Steve", "--width", "1280", "--height", "${resolution_height}"}));
}

// The 1.21.4 record's whole game argument list: the settings' window size reaches the game, the
// demo and quick play entries do not, and placeholders the launcher has no value for stay.
TEST(BuildGameArgs, TheRealRecordsFeatureRules) {
    const auto details = record_from_json<VersionDetails>(kRecord1214);
    Settings settings;
    settings.windowWidth = 1600;
    settings.windowHeight = 900;
    const auto vars = build_launch_variables(
        details, {"Steve", "uuid-1"}, settings,
        variable_folders("/inst", "/mc/assets", "/mc/libraries", "/inst/.natives/1.21.4"), host::kLinux);
    EXPECT_EQ(build_game_args(details, vars, host::kLinux),
              (Texts{"--username", "Steve", "--version", "1.21.4", "--gameDir", "/inst", "--assetsDir", "/mc/assets",
                     "--assetIndex", "19", "--uuid", "uuid-1", "--accessToken", "0", "--clientId", "${clientid}",
                     "--xuid", "${auth_xuid}", "--userType", "legacy", "--versionType", "release", "--width", "1600",
                     "--height", "900"}));
}

TEST(BuildJavaCommand, ArgumentOrderAndStreams) {
    const host::ProcessSpec spec =
        build_java_command("C:\\jdk\\bin\\java.exe", {"-Xmx2048M", "-cp", "user.jar"}, "net.minecraft.client.main.Main",
                           {"--username", "Steve"}, "a.jar;b.jar", "C:\\inst");
    EXPECT_EQ(spec.program, std::filesystem::path("C:\\jdk\\bin\\java.exe"));
    EXPECT_EQ(spec.args, (Texts{"-Xmx2048M", "-cp", "user.jar", "-cp", "a.jar;b.jar", "net.minecraft.client.main.Main",
                                "--username", "Steve"}));
    EXPECT_EQ(spec.working_dir, std::filesystem::path("C:\\inst"));
    EXPECT_EQ(spec.stdin_mode, host::StdioMode::inherit);
    EXPECT_EQ(spec.stdout_mode, host::StdioMode::pipe);
    EXPECT_EQ(spec.stderr_mode, host::StdioMode::pipe);
    EXPECT_EQ(spec.creation_flags, 0u);
    EXPECT_TRUE(spec.kill_on_drop);
}

TEST(JoinClasspath, PlatformSeparatorBetweenEntriesOnly) {
    const Texts entries = {"a.jar", "b.jar", "c.jar"};
    EXPECT_EQ(join_classpath(entries, host::kWindows), "a.jar;b.jar;c.jar");
    EXPECT_EQ(join_classpath(entries, host::kLinux), "a.jar:b.jar:c.jar");
    EXPECT_EQ(join_classpath(Texts{"only.jar"}, host::kWindows), "only.jar");
    EXPECT_EQ(join_classpath(Texts{}, host::kWindows), "");
}

// The whole road from a version record, settings and an account to the command line.
TEST(GameCommand, NewerVersionEndToEnd) {
    const auto details = record_from_json<VersionDetails>(kVersionWithArguments);
    Settings settings;
    settings.memoryMb = 3072;
    settings.jvmArgs = "-XX:+UseG1GC -Dsun.rmi.dgc.client.gcInterval=3600000";
    const auto vars = build_launch_variables(
        details, {"Steve", "uuid-1"}, settings,
        variable_folders("C:\\inst", "C:\\mc\\assets", "C:\\mc\\libraries", "C:\\inst\\.natives\\1.21.1"),
        host::kWindows);
    const auto spec = build_java_command("java.exe", build_jvm_args(details, vars, settings.jvmArgs, host::kWindows),
                                         details.mainClass, build_game_args(details, vars, host::kWindows),
                                         "C:\\mc\\versions\\1.21.1\\1.21.1.jar", "C:\\inst");
    EXPECT_EQ(spec.args,
              (Texts{"-Xmx3072M", "-Djava.library.path=C:\\inst\\.natives\\1.21.1", "-XX:+UseG1GC",
                     "-Dsun.rmi.dgc.client.gcInterval=3600000", "-cp", "C:\\mc\\versions\\1.21.1\\1.21.1.jar",
                     "net.minecraft.client.main.Main", "--username", "Steve", "--width", "1280", "--height", "720"}));
}

}  // namespace
}  // namespace hadrel::testing
