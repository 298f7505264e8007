// The page side of the bridge, run in node against a stand-in of each web view's channel
// (bridge_script_harness.hpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/file_io.hpp"
#include "host/process.hpp"
#include "shell/bridge_script.hpp"
#include "shell_common/bridge_script_harness.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

namespace hadrel::shell {
namespace {

constexpr const char* kNode = "/usr/bin/node";

// Node's exit code; the harness prints what failed.
int run_node(std::vector<std::string> args) {
    host::ProcessSpec spec;
    spec.program = kNode;
    spec.args = std::move(args);
    auto child = host::Child::start(spec);
    if (!child) return -1;
    const auto status = child->wait();
    return status ? status->code : -1;
}

void run_in_node(BridgeTransport transport, const std::string& name) {
    if (testing::on_windows()) GTEST_SKIP() << "the script runs in node in the Linux build";
    if (!std::filesystem::exists(kNode)) GTEST_SKIP() << kNode << " is missing";
    testing::TempDir dir;
    const auto script = dir.path() / "bridge.js";
    ASSERT_TRUE(host::write_file(script, bridge_script(transport)).has_value());
    const auto harness = dir.path() / "harness.js";
    ASSERT_TRUE(host::write_file(harness, kBridgeScriptHarness).has_value());
    EXPECT_EQ(run_node({harness.string(), script.string(), name}), 0) << name;
}

TEST(BridgeScript, WebKitReplyChannel) { run_in_node(BridgeTransport::webkit_reply, "webkit"); }

TEST(BridgeScript, WebView2PostedCalls) { run_in_node(BridgeTransport::posted_messages, "posted"); }

}  // namespace
}  // namespace hadrel::shell
