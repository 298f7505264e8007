// detect_java and download_java through the dispatcher.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "java/java.hpp"
#include "support/command_call.hpp"
#include "support/jdk_fixture.hpp"
#include "support/loopback_endpoints.hpp"
#include "support/recording_sink.hpp"
#include "support/this_system.hpp"
#include "support/user_folders.hpp"

namespace hadrel {
namespace {

// Clearing the proxy variables sends requests straight to the local fake server, and every
// endpoint is pointed at that server.
class SystemCommandsTest : public ::testing::Test {
protected:
    SystemCommandsTest() {
        testing::clear_proxy_environment();
        state.endpoints = testing::loopback_endpoints(server.base_url());
    }

    testing::UserFolders folders;
    testing::FakeServer server;
    testing::RecordingSink sink;
    AppHandle app{sink};
    AppState state;
};

// This needs a Java of major version 17 or newer on the machine. The path only has to end in
// "java", and a successful detection logs nothing.
TEST_F(SystemCommandsTest, DetectJavaAnswersTheMachinesJava) {
    if (testing::on_windows()) GTEST_SKIP() << testing::kNeedsTheMachinesJava;
    const auto reply = testing::call_command(app, state, "detect_java");
    const auto info = json::read_document<JavaInfo>(testing::ok_body(reply));
    ASSERT_TRUE(info);
    EXPECT_GE(info->major, 17u);
    EXPECT_TRUE(info->path.ends_with("java")) << info->path;
    EXPECT_TRUE(sink.events().empty());
}

// A stop left on the running game's launch must not cancel a download. The reply gives the
// installed java under app_data/java/<archive top>/bin/java with its version line and major 21,
// and the stop flag stays set afterwards.
TEST_F(SystemCommandsTest, DownloadJavaIgnoresAStaleCancelAndAnswersTheInstalledJdk) {
    if (testing::on_windows()) GTEST_SKIP() << testing::kNeedsTheMachinesJava;
    testing::serve_jdk(server, testing::stand_in_jdk_archive());
    state.running_game->launch_stop().request_stop();  // left by a cancel_launch with no launch since
    const auto reply = testing::call_command(app, state, "download_java");
    const std::string java = (folders.app_data() / "java" / testing::kStandInTop / "bin" / "java").string();
    EXPECT_EQ(testing::ok_body(reply),
              R"({"path":")" + java + R"(","version":"openjdk version \"21.0.5\" 2024-10-15 LTS","major":21})");
    EXPECT_TRUE(state.running_game->launch_stop().stop_requested()) << "the launch's stop is not the command's to clear";
}

// A 503 for the archive becomes a NETWORK_ERROR reply. After the settings lock is poisoned,
// download_java answers the LOCK_ERROR for reading settings, so it reads settings before it does
// its work.
TEST_F(SystemCommandsTest, DownloadJavaFailuresAreItsReply) {
    testing::serve_jdk(server, testing::stand_in_jdk_archive());
    server.on(std::string(testing::kArchivePath), testing::Reply{503, {}, "busy"});
    const auto failed = testing::call_command(app, state, "download_java");
    EXPECT_EQ(failed.kind, commands::Reply::Kind::error);
    EXPECT_NE(failed.body.find(R"("code":"NETWORK_ERROR")"), std::string::npos) << failed.body;

    EXPECT_THROW((void)state.settings.change_in_memory(
                     [](Settings&) { throw std::runtime_error("boom while holding the settings"); }),
                 std::runtime_error);
    EXPECT_EQ(testing::call_command(app, state, "download_java").body,
              R"({"code":"LOCK_ERROR","message":"Не удалось прочитать настройки"})");
}

}  // namespace
}  // namespace hadrel
