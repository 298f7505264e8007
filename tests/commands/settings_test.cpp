// Settings: the commands, the file form with the protected token, and the start-up load.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "commands/dispatcher.hpp"
#include "app/app_handle.hpp"
#include "host/data_protection.hpp"
#include "host/file_io.hpp"
#include "state/state.hpp"
#include "support/recording_sink.hpp"
#include "support/scoped_env.hpp"
#include "support/this_system.hpp"
#include "support/user_folders.hpp"

namespace hadrel::testing {
namespace {

// Runs one command through the dispatcher and waits for its reply.
commands::Reply call(AppHandle& app, AppState& state, const std::string& name, const std::string& args_json) {
    // Each call builds its own TaskRunner and Dispatcher, so calls share only the app and state
    // passed in. The reply callback fulfils the promise, and get() blocks until the handler has
    // answered on the runner.
    TaskRunner runner;
    commands::Dispatcher dispatcher(app, state, runner);
    std::promise<commands::Reply> reply;
    commands::Invocation inv{name, *json::parse_value(args_json),
                             [&reply](commands::Reply r) { reply.set_value(std::move(r)); }};
    EXPECT_TRUE(dispatcher.invoke_handler(inv));
    return reply.get_future().get();
}

// Compact settings JSON with a plain token. It is both the save argument and the exact text
// get_settings must give back, so its key order and number forms are part of what the tests check.
const char* kSaved =
    R"({"memoryMb":8192,"javaPath":"/opt/java","javaAuto":false,"windowWidth":1920,"windowHeight":1080,"jvmArgs":"-Xss2M","accessToken":"tok-1"})";

// gtest builds a new fixture for each test, so each test starts with its own folders, a sink that
// records what the app sends, and an empty AppState.
class SettingsTest : public ::testing::Test {
protected:
    UserFolders folders;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
};

// A save must answer "null" with exactly one INFO event from source "settings", and must write the
// token only in protected form. A separate AppState loaded from that file must then answer kSaved
// byte for byte, so the token is unprotected again on load.
TEST_F(SettingsTest, SaveThenRestartShowsSavedValuesWithTokenProtectedOnDisk) {
    const auto saved = call(app, state, "save_settings", std::string(R"({"settings":)") + kSaved + "}");
    ASSERT_EQ(saved.kind, commands::Reply::Kind::ok) << saved.body;
    EXPECT_EQ(saved.body, "null");
    ASSERT_EQ(sink.events().size(), 1u);
    EXPECT_NE(sink.events()[0].payload.find(R"("level":"INFO","source":"settings","message":"Настройки сохранены")"),
              std::string::npos);

    // The save lands in settings.json directly under the app data folder.
    const std::string file = *host::read_file(folders.app_data() / "settings.json");
    EXPECT_EQ(file.find("tok-1"), std::string::npos);
    EXPECT_NE(file.find("\"accessToken\": \"hadrel-protected:v1:"), std::string::npos);
    // The file is the pretty form: a two-space indent, memoryMb as the first key, and no newline
    // after the closing brace.
    EXPECT_TRUE(file.starts_with("{\n  \"memoryMb\": 8192,\n") && file.ends_with("\n}"));

    // A new AppState shares no memory with `state`, so whatever it answers can only have come from
    // the file.
    AppState restarted;
    restarted.settings.load(app);
    EXPECT_EQ(call(app, restarted, "get_settings", "{}").body, kSaved);
}

TEST_F(SettingsTest, StartUpKeepsDefaultsForFilesThatDoNotRead) {
    // Every bad file below must leave these default values in place.
    const std::string defaults = settings_to_json_bytes(Settings{});
    // There are three kinds of unreadable file. The first is an object that lacks accessToken. The
    // second is a valid file behind a UTF-8 byte order mark. The third is valid JSON followed by
    // trailing text.
    for (const std::string& bad : {
             std::string(R"({"memoryMb":1,"javaPath":"","javaAuto":true,"windowWidth":1,"windowHeight":1,"jvmArgs":""})"),
             std::string("\xEF\xBB\xBF") + kSaved,
             std::string(kSaved) + " x",
         }) {
        ASSERT_TRUE(host::create_dirs(folders.app_data()));
        ASSERT_TRUE(host::write_file(folders.app_data() / "settings.json", bad));
        // A fresh state each time keeps an earlier iteration's load from leaking into this one.
        AppState fresh;
        fresh.settings.load(app);
        EXPECT_EQ(call(app, fresh, "get_settings", "{}").body, defaults) << bad;
    }
}

// Two older file forms must read like kSaved. One is a bare array of the seven values in field
// order, from memoryMb to accessToken. The other is an object with an extra key, which is skipped.
// Both carry the token in plain form.
TEST_F(SettingsTest, StartUpReadsArrayFormExtraKeysAndOlderPlainToken) {
    ASSERT_TRUE(host::create_dirs(folders.app_data()));
    for (const std::string& file : {
             std::string(R"([8192,"/opt/java",false,1920,1080,"-Xss2M","tok-1"])"),
             std::string(R"({"extra":[1],"memoryMb":8192,"javaPath":"/opt/java","javaAuto":false,"windowWidth":1920,"windowHeight":1080,"jvmArgs":"-Xss2M","accessToken":"tok-1"})"),
         }) {
        ASSERT_TRUE(host::write_file(folders.app_data() / "settings.json", file));
        AppState fresh;
        fresh.settings.load(app);
        EXPECT_EQ(call(app, fresh, "get_settings", "{}").body, kSaved) << file;
    }
    // The key file lives under this config folder (see the damaged-key test), so reading a plain
    // token must not create a key as a side effect.
    EXPECT_FALSE(std::filesystem::exists(folders.config() / "com.hadrel.launcher")) << "loading creates nothing";
}

TEST_F(SettingsTest, TokenProtectedElsewhereReadsAsEmpty) {
    // This is the current user's protection, used both to seal and to read below.
    auto mine = host::DataProtection::for_current_user();
    std::string sealed;
    if (on_windows()) {
        // The system protects for the signed-in user and a test cannot be another user: a sealed
        // text the system cannot open stands in for another user's.
        ASSERT_TRUE(mine.protect("x"));
        // This has the protected prefix, but the current user's protection cannot open it.
        sealed = "hadrel-protected:v1:bm90IGEgYmxvYiBvZiB0aGlzIHVzZXI=";
    } else {
        // Outside Windows the protection is tied to a folder, so another folder gives another key.
        auto other = host::DataProtection(folders.root() / "other-user");
        sealed = *other.protect("tok-1");
        ASSERT_TRUE(mine.protect("x"));  // this user has a key too, just not the one used above
    }
    Settings s;
    s.memoryMb = 2048;
    s.accessToken = sealed;
    // Reading must still succeed. Only the token is dropped, and the other fields keep their
    // values.
    auto read = deserialize_settings(json::write_pretty(s), mine);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->accessToken, "");
    EXPECT_EQ(read->memoryMb, 2048u);
}

// With XDG_CONFIG_HOME and HOME both unset, no key folder can be found. Loading and saving still
// work as long as there is no token to protect. A save that carries a token fails with PARSE_ERROR
// "unknown path".
TEST_F(SettingsTest, WithoutKeyFolderOnlyATokenCannotBeSaved) {
    if (on_windows()) GTEST_SKIP() << "Windows protects with the user's own key: there is no key file";
    ASSERT_TRUE(host::create_dirs(folders.app_data()));
    ASSERT_TRUE(host::write_file(folders.app_data() / "settings.json", R"([8192,"/opt/java",false,1920,1080,"-Xss2M",""])"));
    // Both variables stay unset while these objects are in scope, which covers the load and both
    // saves.
    ScopedEnv no_config("XDG_CONFIG_HOME", std::nullopt), no_home("HOME", std::nullopt);
    state.settings.load(app);
    // This is kSaved with the five characters of "tok-1" cut out, which leaves "accessToken":"".
    const std::string without_token = std::string(kSaved).replace(std::string(kSaved).find("tok-1"), 5, "");
    EXPECT_EQ(call(app, state, "get_settings", "{}").body, without_token);

    const auto plain = call(app, state, "save_settings", R"({"settings":)" + without_token + "}");
    EXPECT_EQ(plain.kind, commands::Reply::Kind::ok) << plain.body;
    const auto with_token = call(app, state, "save_settings", std::string(R"({"settings":)") + kSaved + "}");
    EXPECT_EQ(with_token.body, R"({"code":"PARSE_ERROR","message":"unknown path"})");
}

// A key file of the wrong length, here the 9 bytes of "cut short", does not block a save. The save
// writes a new 32-byte key, and the token read back after a restart must match.
TEST_F(SettingsTest, DamagedKeyIsReplacedAtTheNextSaveOfAToken) {
    if (on_windows()) GTEST_SKIP() << "Windows protects with the user's own key: there is no key file";
    const auto key = folders.config() / "com.hadrel.launcher" / "data-protection.key";
    ASSERT_TRUE(host::create_dirs(key.parent_path()));
    ASSERT_TRUE(host::write_file(key, "cut short"));
    const auto saved = call(app, state, "save_settings", std::string(R"({"settings":)") + kSaved + "}");
    ASSERT_EQ(saved.kind, commands::Reply::Kind::ok) << saved.body;
    // Thirty-two bytes is the length of a valid key. The nine-byte one was replaced rather than
    // kept.
    EXPECT_EQ(host::read_file(key)->size(), 32u);
    AppState restarted;
    restarted.settings.load(app);
    EXPECT_EQ(call(app, restarted, "get_settings", "{}").body, kSaved);
}

TEST_F(SettingsTest, EmptyTokenStaysEmptyOnDisk) {
    // An empty token is written as "" and never sealed, so a file with no token does not need a
    // key.
    EXPECT_NE(settings_to_pretty_json(Settings{}, host::DataProtection::for_current_user())->find("\"accessToken\": \"\""), std::string::npos);
}

// Memory follows the disk: a save that fails leaves the values in memory as they were, and a
// folder under the file's name (no file, nothing to keep) stays where it is.
TEST_F(SettingsTest, FailedWriteKeepsMemoryAndFolderAsTheyWere) {
    // A folder named settings.json makes the write fail. Having content inside it means the folder
    // cannot simply be removed.
    ASSERT_TRUE(host::create_dirs(folders.app_data() / "settings.json" / "inside"));  // a folder where the file goes
    const auto saved = call(app, state, "save_settings", std::string(R"({"settings":)") + kSaved + "}");
    ASSERT_EQ(saved.kind, commands::Reply::Kind::error);
    EXPECT_TRUE(saved.body.starts_with(R"({"code":"IO_ERROR","message":")")) << saved.body;
    // No events at all: neither the success INFO nor any event about putting a damaged file aside.
    EXPECT_TRUE(sink.events().empty());
    // Memory still holds the defaults, because memory is only changed once the disk write has
    // succeeded.
    EXPECT_EQ(call(app, state, "get_settings", "{}").body, settings_to_json_bytes(Settings{}));
    EXPECT_TRUE(std::filesystem::is_directory(folders.app_data() / "settings.json" / "inside"));
    // The folder is not moved aside as a damaged file, since there is no file to keep.
    EXPECT_FALSE(std::filesystem::exists(folders.app_data() / "settings.json.damaged"));
}

TEST_F(SettingsTest, AppDataFolderBlockedByFileIsIoError) {
    // Only the parent is created, so that the app data path itself can be written as a plain file
    // that blocks creating the folder.
    ASSERT_TRUE(host::create_dirs(folders.root() / "data"));
    ASSERT_TRUE(host::write_file(folders.app_data(), "not a folder"));
    const auto saved = call(app, state, "save_settings", std::string(R"({"settings":)") + kSaved + "}");
    EXPECT_TRUE(saved.body.starts_with(R"({"code":"IO_ERROR")")) << saved.body;
}

TEST_F(SettingsTest, UnreadableArgumentsChangeNothing) {
    // Each of these fails the unsigned 32-bit memoryMb. 1.5 is not an integer, -1 is negative, and
    // 4294967296 is 2^32, one past the largest value.
    for (const char* bad : {R"({"settings":{"memoryMb":1.5}})", R"({"settings":{"memoryMb":-1}})",
                            R"({"settings":{"memoryMb":4294967296}})"}) {
        const auto r = call(app, state, "save_settings", bad);
        // A refusal comes before any work starts, which is why the next checks find no folder and
        // no change.
        EXPECT_EQ(r.kind, commands::Reply::Kind::refusal) << bad;
        EXPECT_TRUE(r.body.starts_with("invalid args `settings` for command `save_settings`: invalid ")) << r.body;
    }
    // Not even the app data folder is created when the arguments are refused.
    EXPECT_FALSE(std::filesystem::exists(folders.app_data()));
    EXPECT_EQ(call(app, state, "get_settings", "{}").body, settings_to_json_bytes(Settings{}));
}

TEST_F(SettingsTest, PoisonedLockFailsBothCommands) {
    // A throw inside change_in_memory leaves the settings lock poisoned. From then on both
    // commands answer LOCK_ERROR, each with its own message, instead of using possibly
    // half-changed values.
    EXPECT_THROW((void)state.settings.change_in_memory(
                     [](Settings&) { throw std::runtime_error("boom while holding the settings"); }),
                 std::runtime_error);
    EXPECT_EQ(call(app, state, "get_settings", "{}").body,
              R"({"code":"LOCK_ERROR","message":"Не удалось прочитать настройки"})");
    EXPECT_EQ(call(app, state, "save_settings", std::string(R"({"settings":)") + kSaved + "}").body,
              R"({"code":"LOCK_ERROR","message":"Не удалось сохранить настройки"})");
}

// Sixteen saves, with memoryMb 1000 to 1015, are queued on one runner and their replies ignored.
// The test does not check which value wins, only that the file and memory end up holding the same
// one.
TEST_F(SettingsTest, OverlappingSavesEndWithFileAndMemoryInAgreement) {
    TaskRunner runner;
    commands::Dispatcher dispatcher(app, state, runner);
    for (int i = 0; i < 16; ++i) {
        Settings s;
        s.memoryMb = 1000 + static_cast<std::uint32_t>(i);
        commands::Invocation inv{"save_settings", *json::parse_value("{\"settings\":" + json::write_compact(s) + "}"),
                                 [](commands::Reply) {}};
        dispatcher.invoke_handler(inv);
    }
    // This waits for all sixteen queued saves to finish before the file is read.
    runner.wait_idle();
    auto on_disk = deserialize_settings(*host::read_file(folders.app_data() / "settings.json"),
                                        host::DataProtection::for_current_user());
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->memoryMb, state.settings.snapshot().value().memoryMb);
}


// Holds the first event whose payload holds `marker` on the thread that sends it, as a slow
// window would, until released.
class HeldEvent {
public:
    // The callback runs on whichever thread sends the event, so blocking here stalls the sending
    // save at exactly that event.
    HeldEvent(RecordingSink& sink, std::string marker) : marker_(std::move(marker)) {
        sink.on_event = [this](const RecordingSink::Event& event) {
            // The exchange makes only the first matching event block. Later matches, and events
            // without the marker, pass straight through.
            if (event.payload.find(marker_) == std::string::npos || held_.exchange(true)) return;
            // This tells wait_until_held that the sending thread is now parked on the release
            // future.
            entered_.set_value();
            released_.wait();
        };
    }
    // Releasing in the destructor keeps a failed assertion from leaving the sending thread blocked
    // forever.
    ~HeldEvent() { release(); }
    void wait_until_held() { entered_.get_future().wait(); }
    void release() {
        // The guard makes release safe to call twice, once in the test and once in the destructor,
        // since a promise's value can only be set once.
        if (!release_done_.exchange(true)) release_.set_value();
    }

private:
    std::string marker_;
    std::atomic<bool> held_{false};
    std::atomic<bool> release_done_{false};
    std::promise<void> entered_;
    std::promise<void> release_;
    // This is declared after release_ so that release_ already exists when its future is taken
    // during construction.
    std::shared_future<void> released_{release_.get_future().share()};
};

// Every field except memoryMb keeps its default.
Settings with_memory(std::uint32_t memory_mb) {
    Settings s;
    s.memoryMb = memory_mb;
    return s;
}

// A save held in one of its events (the damaged file kept aside before the write, "Настройки
// сохранены" after it): a copy of the settings taken meanwhile, as every launch takes one, does
// not wait for it and gives the values of the save before.
TEST_F(SettingsTest, ASnapshotDoesNotWaitForASaveHeldInItsEvent) {
    // The first marker holds the save at the event that puts the damaged file aside, before the
    // write. The second holds it at the success event, after the write. A snapshot taken meanwhile
    // must answer at once, with 2048 in the first case and 4096 in the second.
    for (const std::string marker : {"не читается", "Настройки сохранены"}) {
        RecordingSink own_sink;
        // A separate sink and app for each iteration keep the hook from one iteration away from
        // the events of another, and away from the fixture's sink.
        AppHandle own_app(own_sink);
        AppState fresh;
        // This first save puts 2048 into both the file and memory.
        ASSERT_TRUE(fresh.settings.save(own_app, with_memory(2048)));
        // Damaging the file makes the next save send the damaged-file event before it writes.
        ASSERT_TRUE(host::write_file(folders.app_data() / "settings.json", "damaged"));

        HeldEvent held(own_sink, marker);
        auto save = std::async(std::launch::async, [&] { return fresh.settings.save(own_app, with_memory(4096)); });
        held.wait_until_held();
        auto snapshot = std::async(std::launch::async, [&] { return fresh.settings.snapshot(); });
        // Ten seconds bounds the wait. If the snapshot blocked on the held save, this gives false
        // rather than hanging, and release below then lets both finish.
        const bool returned = snapshot.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        held.release();
        EXPECT_TRUE(save.get()) << marker;
        EXPECT_TRUE(returned) << "the snapshot waited for the save held at " << marker;
        const auto during = snapshot.get();
        ASSERT_TRUE(during) << marker;
        // In the second case memory already holds 4096 while the success event is held, so memory
        // is updated before that event is sent.
        EXPECT_EQ(during->memoryMb, marker == "не читается" ? 2048u : 4096u) << marker;
    }
}

// A save begun while an earlier one is held before its write waits for it and lands after it, in
// the file and in memory.
TEST_F(SettingsTest, ASaveBegunDuringAnotherLandsAfterIt) {
    // The damaged file makes the earlier save send the held event before its write.
    ASSERT_TRUE(host::create_dirs(folders.app_data()));
    ASSERT_TRUE(host::write_file(folders.app_data() / "settings.json", "damaged"));
    HeldEvent held(sink, "не читается");
    // The earlier save is held before it writes 2048.
    auto earlier = std::async(std::launch::async, [&] { return state.settings.save(app, with_memory(2048)); });
    held.wait_until_held();
    auto later = std::async(std::launch::async, [&] { return state.settings.save(app, with_memory(4096)); });
    // A moment for the later save to overtake, which it must not; it waits for the earlier one.
    EXPECT_EQ(later.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "a save ended while an earlier one was held";
    // Once released, the earlier save writes 2048 and the later one then writes 4096, so both the
    // file and memory end at 4096.
    held.release();
    EXPECT_TRUE(earlier.get());
    EXPECT_TRUE(later.get());
    auto on_disk = deserialize_settings(*host::read_file(folders.app_data() / "settings.json"),
                                        host::DataProtection::for_current_user());
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->memoryMb, 4096u);
    EXPECT_EQ(state.settings.snapshot().value().memoryMb, 4096u);
}

}  // namespace
}  // namespace hadrel::testing
