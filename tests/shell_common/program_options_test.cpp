// The command-line options of the launcher and the test host.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "shell/program_options.hpp"
#include "support/loopback_endpoints.hpp"
#include "support/system_error.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

Expected<shell::ProgramOptions> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "hadrel-host");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return shell::parse_program_options(static_cast<int>(argv.size()), argv.data());
}

TEST(ProgramOptions, StallLimit) {
    EXPECT_EQ(parse({}).value().stall_limit, std::nullopt);
    EXPECT_EQ(parse({"--stall-limit-ms", "1500"}).value().stall_limit, std::chrono::milliseconds(1500));
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--stall-limit-ms"}, {"--stall-limit-ms", "0"}, {"--stall-limit-ms", "-5"},
          {"--stall-limit-ms", "1s"}, {"--stall-limit-ms", ""}}) {
        const auto got = parse(bad);
        ASSERT_FALSE(got) << bad.back();
        EXPECT_EQ(got.error().message, "--stall-limit-ms needs a whole number above 0") << bad.back();
    }
}

TEST(ProgramOptions, IdleWorkerLimit) {
    EXPECT_EQ(parse({}).value().idle_worker_limit, std::nullopt);
    const auto both = parse({"--idle-worker-ms", "200", "--stall-limit-ms", "900"});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->idle_worker_limit, std::chrono::milliseconds(200));
    EXPECT_EQ(both->stall_limit, std::chrono::milliseconds(900));
    const auto bad = parse({"--idle-worker-ms", "0"});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "--idle-worker-ms needs a whole number above 0");
}

TEST(ProgramOptions, AutomationAndUnknownOptions) {
    EXPECT_FALSE(parse({}).value().automation);
    EXPECT_TRUE(parse({"--automation"}).value().automation);
    for (const std::string bad : {"--bogus", "automation", "-a", "--endpoints=x", ""}) {
        const auto got = parse({"--automation", bad});
        ASSERT_FALSE(got) << bad;
        EXPECT_EQ(got.error().code, ErrorCode::path_error);
        EXPECT_EQ(got.error().message, "unknown option " + bad);
    }
}

TEST(ProgramOptions, EndpointsFile) {
    TempDir temp;
    // Option values are UTF-8, whatever the system's code page.
    const auto dir = temp.path() / host::path_from_utf8("Мир");
    ASSERT_TRUE(host::create_dirs(dir));
    const auto file = dir / "endpoints.json";
    const std::string name = host::path_to_utf8_lossy(file);

    // Defaults are the public services; a file names any of them, trailing slashes dropped.
    EXPECT_EQ(parse({}).value().endpoints.jdk, "https://api.adoptium.net");
    ASSERT_TRUE(host::write_file(file, R"({"gameMeta":"http://127.0.0.1:1/meta//","jdk":"http://127.0.0.1:2"})"));
    const auto some = parse({"--endpoints", name}).value().endpoints;
    EXPECT_EQ(some.game_meta, "http://127.0.0.1:1/meta");
    EXPECT_EQ(some.jdk, "http://127.0.0.1:2");
    EXPECT_EQ(some.modrinth_api, "https://api.modrinth.com");
    const auto every = loopback_endpoints("http://127.0.0.1:3");
    ASSERT_TRUE(host::write_file(file, endpoints_file_text(every)));
    const auto all = parse({"--endpoints", name}).value().endpoints;
    EXPECT_EQ(endpoints_file_text(all), endpoints_file_text(every));

    const auto missing = parse({"--endpoints"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "--endpoints needs a file");

    struct Case {
        std::string content;  // none: the path is a folder
        ErrorCode code;
        std::string message;
    };
    const Case cases[] = {
        {"[]", ErrorCode::parse_error, "endpoints file " + name + ": expected a JSON object"},
        {R"("http://127.0.0.1")", ErrorCode::parse_error, "endpoints file " + name + ": expected a JSON object"},
        {R"({"gameMeta":"x","mirror":"y"})", ErrorCode::parse_error, "endpoints file " + name + ": unknown key `mirror`"},
        {R"({"jdk":5})", ErrorCode::parse_error, "endpoints file " + name + ": `jdk` must be a text"},
        {R"({"jdk":null})", ErrorCode::parse_error, "endpoints file " + name + ": `jdk` must be a text"},
        {R"({"jdk":["x"]})", ErrorCode::parse_error, "endpoints file " + name + ": `jdk` must be a text"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(host::write_file(file, c.content));
        const auto got = parse({"--endpoints", name});
        ASSERT_FALSE(got) << c.content;
        EXPECT_EQ(got.error().code, c.code) << c.content;
        EXPECT_EQ(got.error().message, c.message) << c.content;
    }
    ASSERT_TRUE(host::write_file(file, "{not json"));
    const auto unreadable_json = parse({"--endpoints", name});
    ASSERT_FALSE(unreadable_json);
    EXPECT_EQ(unreadable_json.error().code, ErrorCode::parse_error);
    EXPECT_TRUE(unreadable_json.error().message.starts_with("endpoints file " + name + ": "))
        << unreadable_json.error().message;

    // A file that cannot be read: none there, or a folder in its place.
    const std::pair<std::filesystem::path, std::string> unreadable[] = {
        {dir / "none.json", system_error_text(std::errc::no_such_file_or_directory, kWinFileNotFound)},
        {dir, system_error_text(std::errc::is_a_directory, kWinAccessDenied)},
    };
    for (const auto& [path, why] : unreadable) {
        const std::string path_name = host::path_to_utf8_lossy(path);
        const auto got = parse({"--endpoints", path_name});
        ASSERT_FALSE(got) << path_name;
        EXPECT_EQ(got.error().code, ErrorCode::io_error);
        EXPECT_EQ(got.error().message, "cannot read endpoints file " + path_name + ": " + why);
    }
}

}  // namespace
}  // namespace hadrel::testing
