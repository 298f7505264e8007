// The command-line options of the launcher and the test host.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "shell/program_options.hpp"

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

}  // namespace
}  // namespace hadrel::testing
