// Routing of the listed names and the shape of the answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <string_view>

#include "commands/command_table.hpp"
#include "app/app_handle.hpp"
#include "commands/dispatcher.hpp"
#include "support/recording_sink.hpp"
#include "support/refused_threads.hpp"
#include "support/user_folders.hpp"

namespace hadrel::testing {
namespace {

TEST(CommandTable, RoutesExactlyTheKnownNames) {
    for (auto name : commands::kCommandNames) EXPECT_NE(commands::command_table().find(name), nullptr) << name;
    for (const char* unknown : {"List_mods", "list_mods ", "list_mod", "", "get_settingsget_se" /* 18 bytes */,
                                "launch_gamecancel_launch", "list_instances_x"}) {
        EXPECT_EQ(commands::command_table().find(unknown), nullptr) << unknown;
    }
}

// The commands of the page's interface. The program's list holds each of them (a command dropped or
// renamed with its route still compiles, and is seen here); one added later needs no change here.
constexpr std::string_view kPageCommands[] = {
    "get_settings",     "save_settings",     "list_instances",  "create_instance",   "update_instance_version",
    "get_profile",      "list_accounts",     "add_account",     "set_username",      "select_account",
    "remove_account",   "list_versions",     "get_system_info", "get_prerequisites", "detect_java",
    "download_java",    "install_vcredist",  "launch_game",     "cancel_launch",     "modrinth_search",
    "modrinth_install", "list_mods",         "delete_mod",      "get_modloader",     "install_modloader",
    "uninstall_modloader",
};

// A fresh table answers every listed name with "not available yet"; the program's table gives each
// one its group's handler, so a name added to the list without a handler is seen here.
TEST(CommandTable, EveryListedNameIsRouted) {
    for (const std::string_view name : kPageCommands)
        EXPECT_TRUE(std::ranges::find(commands::kCommandNames, name) != commands::kCommandNames.end())
            << name << " is not in kCommandNames";
    const commands::CommandTable unrouted;
    for (auto name : commands::kCommandNames) {
        ASSERT_NE(unrouted.find(name), nullptr) << name;
        EXPECT_NE(commands::command_table().find(name), unrouted.find(name)) << name;
    }
}

TEST(CommandTable, NamesAreUnique) {
    for (std::size_t i = 0; i < commands::kCommandNames.size(); ++i)
        for (std::size_t j = i + 1; j < commands::kCommandNames.size(); ++j)
            EXPECT_NE(commands::kCommandNames[i], commands::kCommandNames[j]);
}

class DispatcherTest : public ::testing::Test {
protected:
    commands::Reply call(const std::string& name, const std::string& args_json) {
        std::promise<commands::Reply> reply;
        commands::Invocation inv{name, *json::parse_value(args_json),
                                 [&reply](commands::Reply r) { reply.set_value(std::move(r)); }};
        if (!dispatcher.invoke_handler(inv))
            return commands::Reply{commands::Reply::Kind::refusal, commands::unknown_command_text(name)};
        return reply.get_future().get();
    }

    UserFolders folders;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
    TaskRunner runner;
    commands::Dispatcher dispatcher{app, state, runner};
};

TEST_F(DispatcherTest, UnknownNameIsRefusedWithTheNameAsSent) {
    EXPECT_EQ(call("List_mods", "{}").body, "Command List_mods not found");
    EXPECT_EQ(call("list_mods ", "{}").body, "Command list_mods  not found");
}

TEST_F(DispatcherTest, MissingOrNullKeyRefusedBeforeTheCommandRuns) {
    // Only an absent key is "missing"; a null is a value of the wrong type.
    const struct {
        const char* name;
        const char* args;
        const char* refusal;
    } cases[] = {
        {"save_settings", R"({"other":1})",
         "invalid args `settings` for command `save_settings`: command save_settings missing required key settings"},
        {"save_settings", R"({"settings":null})",
         "invalid args `settings` for command `save_settings`: invalid type: null, expected struct Settings"},
        {"add_account", R"({"username":null})",
         "invalid args `username` for command `add_account`: invalid type: null, expected a string"},
    };
    for (const auto& c : cases) {
        const auto r = call(c.name, c.args);
        EXPECT_EQ(r.kind, commands::Reply::Kind::refusal) << c.args;
        EXPECT_EQ(r.body, c.refusal);
    }
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(DispatcherTest, ExtraKeysIgnoredAndResultIsCompact) {
    const auto r = call("get_settings", R"({"unexpected":[1,2]})");
    EXPECT_EQ(r.kind, commands::Reply::Kind::ok);
    EXPECT_EQ(r.body,
              R"({"memoryMb":4096,"javaPath":"","javaAuto":true,"windowWidth":1280,"windowHeight":720,)"
              R"("jvmArgs":"-XX:+UseG1GC -Dsun.rmi.dgc.client.gcInterval=3600000","accessToken":""})");
}

TEST(TaskRunner, ABlockedTaskNeverStarvesALaterOne) {
    TaskRunner runner;
    std::promise<void> released;
    auto gate = released.get_future().share();
    std::atomic<int> done{0};
    // Each of these waits until the last task has run: with a fixed-size pool this would hang.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(runner.spawn([&, gate] { gate.wait(); ++done; }));
    ASSERT_TRUE(runner.spawn([&] { released.set_value(); }));
    runner.wait_idle();
    EXPECT_EQ(done.load(), 40);
}

// A call the runner cannot take (no worker thread to be had) is answered at once with the reason,
// not dropped (the page would wait for ever) and not thrown at the shell.
TEST(Dispatcher, ACallNoWorkerCanTakeIsAnsweredWithTheReason) {
    struct NoThreads : TaskSpawner {
        Expected<void> spawn(std::function<void()>) override {
            return std::unexpected(thread_start_error(thread_refused_code()));
        }
    } no_threads;
    UserFolders folders;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
    commands::Dispatcher dispatcher{app, state, no_threads};
    std::optional<commands::Reply> reply;
    commands::Invocation call{"get_settings", json::Value(json::Object{}), [&](commands::Reply r) { reply = std::move(r); }};
    ASSERT_TRUE(dispatcher.invoke_handler(call));
    ASSERT_TRUE(reply) << "the call was not answered";
    EXPECT_EQ(reply->kind, commands::Reply::Kind::error);
    EXPECT_EQ(reply->body, serialize_launcher_error(thread_start_error(thread_refused_code())));
}

}  // namespace
}  // namespace hadrel::testing
