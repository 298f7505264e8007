// "auth.json": the fresh store, repair and upgrade on load, the written layout, and the lock that
// keeps overlapping operations apart.

#include "auth/account_store.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <regex>
#include <set>
#include <thread>

#include "auth/account_operations.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "json/json.hpp"
#include "support/file_size_limit.hpp"
#include "support/recording_sink.hpp"
#include "support/system_error.hpp"
#include "support/start_line.hpp"
#include "support/this_system.hpp"
#include "support/user_folders.hpp"

namespace hadrel::testing {
namespace {

// Each test gets its own user folders, a sink that records emitted events, an app handle over that
// sink, and one AccountFile passed to every store call and lock.
class AccountStoreTest : public ::testing::Test {
protected:
    std::filesystem::path auth_file() const { return folders.app_data() / "auth.json"; }
    void write_auth(std::string_view text) {
        // The app data folder may not exist yet. An ASSERT failure here ends only this helper, not
        // the test.
        ASSERT_TRUE(host::create_dirs(folders.app_data()));
        ASSERT_TRUE(host::write_file(auth_file(), text));
    }
    // A missing file reads as "<missing>", which no expected text equals, so absence shows as a
    // mismatch.
    std::string read_auth() const { return host::read_file(auth_file()).value_or("<missing>"); }
    Expected<AccountStore> load() {
        // The lock is held for the whole load and released when this returns.
        const AccountStoreLock held(account_file);
        return load_account_store(app, held);
    }

    UserFolders folders;
    RecordingSink sink;
    AppHandle app{sink};
    AccountFile account_file;
};

// The exact eleven-line pretty text of a store with one local, non-premium account named Player.
std::string one_account_file(const std::string& uuid) {
    return "{\n"
           "  \"activeUuid\": \"" + uuid + "\",\n"
           "  \"accounts\": [\n"
           "    {\n"
           "      \"username\": \"Player\",\n"
           "      \"uuid\": \"" + uuid + "\",\n"
           "      \"provider\": \"local\",\n"
           "      \"premium\": false\n"
           "    }\n"
           "  ]\n"
           "}";
}

TEST_F(AccountStoreTest, FirstStartWritesFreshPlayerStoreInElevenLines) {
    auto profile = auth_active_profile(app, account_file);
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile->username, "Player");
    EXPECT_EQ(profile->provider, "local");
    EXPECT_FALSE(profile->premium);
    EXPECT_TRUE(std::regex_match(profile->uuid, std::regex("[0-9a-f-]{36}"))) << profile->uuid;
    EXPECT_EQ(read_auth(), one_account_file(profile->uuid));
    // Only the file itself is left: the temporary file it was written through is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.app_data()), {}), 1);

    // After the file is deleted, a new store must be made with a newly generated uuid.
    ASSERT_TRUE(host::remove_file(auth_file()));
    auto again = auth_active_profile(app, account_file);
    ASSERT_TRUE(again);
    EXPECT_NE(again->uuid, profile->uuid);
}

// One file that does not read as a store; `what` names the case in test output and test names.
struct Unreadable {
    const char* what;
    std::string text;
    bool damaged = true;  // kept as "auth.json.damaged" before it is replaced
};

void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.what; }

// Each case breaks a valid store in one way. Only the empty account list parses, and it alone has
// no damaged copy to keep.
const Unreadable kUnreadable[] = {
    {"empty file", ""},
    {"syntax error", R"({"activeUuid":"u1","accounts":[)"},
    {"empty account list", R"({"activeUuid":"u1","accounts":[]})", false},
    {"account without premium",
     R"({"activeUuid":"u1","accounts":[{"username":"A","uuid":"u1","provider":"local","premium":false},)"
     R"({"username":"B","uuid":"u2","provider":"local"}]})"},
    {"text after the store", R"({"activeUuid":"u1","accounts":[{"username":"A","uuid":"u1","provider":"local","premium":false}]} x)"},
    {"byte-order mark", "\xEF\xBB\xBF" R"({"activeUuid":"u1","accounts":[{"username":"A","uuid":"u1","provider":"local","premium":false}]})"},
    {"not UTF-8", R"({"activeUuid":"u1","x":")" "\xFF" R"(","accounts":[{"username":"A","uuid":"u1","provider":"local","premium":false}]})"},
    {"neither form", R"({"username":"A","uuid":"u1"})"},
};

class UnreadableStore : public AccountStoreTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableStore, IsReplacedByFreshStore) {
    write_auth(GetParam().text);
    auto store = load();
    ASSERT_TRUE(store) << store.error().message;
    ASSERT_EQ(store->accounts.size(), 1u);
    EXPECT_EQ(store->accounts[0].username, "Player");
    // A uuid other than u1 shows the store was made anew, not salvaged.
    EXPECT_NE(store->accounts[0].uuid, "u1");
    EXPECT_EQ(read_auth(), one_account_file(store->activeUuid));
    // What did not read is kept beside the fresh store, and one WARN line names the copy; a store
    // that reads but holds no account has nothing to keep.
    const auto copy = folders.app_data() / "auth.json.damaged";
    if (GetParam().damaged) {
        EXPECT_EQ(host::read_file(copy).value_or("<missing>"), GetParam().text);
        ASSERT_EQ(sink.events().size(), 1u);
        EXPECT_EQ(sink.events()[0].name, "game-log");
        // The copy's name as JSON holds it, after the opening quote.
        const std::string quoted_name = json::write_compact(json::Value(host::path_to_utf8_lossy(copy))).substr(1);
        EXPECT_NE(sink.events()[0].payload.find(
                      R"("level":"WARN","source":"auth","message":"Файл auth.json не читается: он сохранён как )" +
                      quoted_name),
                  std::string::npos)
            << sink.events()[0].payload;
    } else {
        EXPECT_FALSE(std::filesystem::exists(copy));
        EXPECT_TRUE(sink.events().empty());
    }
}

// A copy kept earlier gives way to the newer damaged file; one that cannot be made (a folder
// holds its name) keeps the damaged file where it is and fails the load.
TEST_F(AccountStoreTest, TheDamagedCopyIsReplacedOrTheFileStays) {
    const auto copy = folders.app_data() / "auth.json.damaged";
    write_auth("first");
    ASSERT_TRUE(load());
    // The second damaged file must overwrite the earlier copy instead of failing.
    write_auth("second");
    ASSERT_TRUE(load());
    EXPECT_EQ(host::read_file(copy).value_or("<missing>"), "second");

    ASSERT_TRUE(host::remove_file(copy));
    // A folder with content now holds the copy's name. The load must then report io_error and
    // leave "third" in place.
    ASSERT_TRUE(host::create_dirs(copy / "inside"));
    write_auth("third");
    const auto failed = load();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ErrorCode::io_error);
    EXPECT_EQ(read_auth(), "third");
}

// gtest parameter names may hold only letters, digits and underscores, so each other byte becomes
// '_'.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableStore, ::testing::ValuesIn(kUnreadable), [](const auto& info) {
    std::string name = info.param.what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(AccountStoreTest, SingleAccountFileIsUpgradedUnchanged) {
    // A single-account file becomes a store whose active uuid is that account's. Every field is
    // kept as written, and the file is rewritten in pretty form.
    write_auth(R"({"username":"Old","uuid":"ABC-1","provider":"elyby","premium":true})");
    auto store = load();
    ASSERT_TRUE(store);
    const AccountStore expected{"ABC-1", {AuthProfile{"Old", "ABC-1", "elyby", true}}};
    EXPECT_EQ(*store, expected);
    EXPECT_EQ(read_auth(), json::write_pretty(expected));
}

TEST_F(AccountStoreTest, ReadableStoreIsReturnedAsReadAndNotRewritten) {
    // activeUuid names no account; an object that also has an account's keys is still a store;
    // unknown keys are skipped.
    const std::string text =
        R"({"username":"X","uuid":"x","provider":"p","premium":false,"extra":1,"activeUuid":"nobody",)"
        R"("accounts":[{"username":"Alex","uuid":"u1","provider":"local","premium":false,"skin":"s"},)"
        R"(["Steve","u2","local",true]]})";
    write_auth(text);
    auto store = load();
    ASSERT_TRUE(store);
    // Both account forms are read; the array form gives username, uuid, provider, premium in that
    // order.
    const AccountStore expected{"nobody", {{"Alex", "u1", "local", false}, {"Steve", "u2", "local", true}}};
    EXPECT_EQ(*store, expected);
    // activeUuid matches no account, so the first account is used. Loading leaves the file text
    // unchanged.
    EXPECT_EQ(active_profile_or_default(*store).username, "Alex");
    EXPECT_EQ(auth_active_profile(app, account_file)->uuid, "u1");
    EXPECT_EQ(read_auth(), text);

    // The next save drops the keys the records do not have.
    const AccountStoreLock held(account_file);
    ASSERT_TRUE(save_account_store(app, *store, held));
    EXPECT_EQ(read_auth().find("skin"), std::string::npos);
    EXPECT_EQ(read_auth().find("extra"), std::string::npos);
}

TEST_F(AccountStoreTest, ActiveProfileIsFirstAccountWithThatUuid) {
    const AccountStore store{"u2", {{"A", "u1", "local", false}, {"B", "u2", "local", false}, {"C", "u2", "local", false}}};
    EXPECT_EQ(active_profile_or_default(store).username, "B");
    // The uuid comparison is case-sensitive: "U2" matches nothing, so A is the fallback.
    const AccountStore other_case{"U2", store.accounts};
    EXPECT_EQ(active_profile_or_default(other_case).username, "A");
}

TEST_F(AccountStoreTest, UnwritableFolderFailsWithSystemText) {
    // A plain file where the app data folder should be.
    ASSERT_TRUE(host::create_dirs(folders.app_data().parent_path()));
    // A regular file at the app data path makes every attempt to create the store under it fail
    // with the system text for not_a_directory.
    ASSERT_TRUE(host::write_file(folders.app_data(), "x"));
    auto profile = auth_active_profile(app, account_file);
    ASSERT_FALSE(profile);
    EXPECT_EQ(profile.error().code, ErrorCode::io_error);
    EXPECT_EQ(profile.error().message, system_error_text(std::errc::not_a_directory, kWinDirectory));
}

TEST_F(AccountStoreTest, FailedSaveLeavesTheOldFileWhole) {
    if (on_windows()) GTEST_SKIP() << kNoFileSizeCap;
    write_auth(R"({"activeUuid":"u1","accounts":[{"username":"Alex","uuid":"u1","provider":"local","premium":false}]})");
    const std::string before = read_auth();
    {
        const FileSizeLimit cap(before.size() + 10);  // the pretty form of two accounts is larger
        // The cap lets the one-account file stay but stops the larger two-account text from being
        // written whole.
        auto added = auth_add_account(app, account_file, "Steve");
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().code, ErrorCode::io_error);
        EXPECT_TRUE(added.error().message.ends_with("(os error 27)")) << added.error().message;
    }
    // The old text is intact, no temporary file remains, and no log event was sent.
    EXPECT_EQ(read_auth(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.app_data()), {}), 1);
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(AccountStoreTest, OverlappingFirstStartsAgreeOnOneAccount) {
    std::vector<std::string> uuids(8);
    // StartLine holds all eight threads until each arrives, so their calls overlap.
    StartLine start(8);
    {
        // The jthreads join when this block ends, so every result is in before the checks.
        std::vector<std::jthread> threads;
        for (auto& uuid : uuids)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                // A failed call stores an empty uuid, which cannot match the written file.
                uuid = auth_active_profile(app, account_file).value_or(AuthProfile{}).uuid;
            });
    }
    // All eight must see one account, so exactly one store was created.
    EXPECT_EQ(std::set<std::string>(uuids.begin(), uuids.end()).size(), 1u);
    EXPECT_EQ(read_auth(), one_account_file(uuids[0]));
}

TEST_F(AccountStoreTest, OverlappingChangesKeepEveryAccount) {
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) names.push_back("Player" + std::to_string(i + 10));
    StartLine start(8);
    {
        std::vector<std::jthread> threads;
        for (const auto& name : names)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                EXPECT_TRUE(auth_add_account(app, account_file, name));
            });
    }
    auto accounts = auth_list_accounts(app, account_file);
    ASSERT_TRUE(accounts);
    // Nine means the fresh store's one account plus the eight added, with none lost to an
    // overlapping save.
    EXPECT_EQ(accounts->size(), 9u);
    std::set<std::string> stored;
    for (const auto& a : *accounts) stored.insert(a.username);
    for (const auto& name : names) EXPECT_TRUE(stored.contains(name)) << name;
}

}  // namespace
}  // namespace hadrel::testing
