// The instance commands through the dispatcher.

#include <gtest/gtest.h>

#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "instances/instance_store.hpp"
#include "support/command_call.hpp"
#include "support/file_size_limit.hpp"
#include "support/folder_snapshot.hpp"
#include "support/no_data_folder.hpp"
#include "support/recording_sink.hpp"
#include "support/system_error.hpp"
#include "support/this_system.hpp"
#include "support/user_folders.hpp"

namespace hadrel::testing {
namespace {

using commands::Reply;

class InstanceCommandsTest : public ::testing::Test {
protected:
    Reply call(const std::string& name, const std::string& args = "{}") { return call_command(app, state, name, args); }
    std::filesystem::path instances() const { return folders.app_data() / "instances"; }
    std::vector<Instance> list() {
        auto read = json::read_document<std::vector<Instance>>(ok_body(call("list_instances")));
        EXPECT_TRUE(read);
        return read.value_or(std::vector<Instance>{});
    }
    Instance create(const std::string& name, const std::string& version = "1.20.4") {
        auto read = json::read_document<Instance>(
            ok_body(call("create_instance", string_args({{"name", name}, {"version", version}}))));
        EXPECT_TRUE(read);
        return read.value_or(Instance{});
    }
    Instance stored(const std::string& folder) {
        return deserialize_instance(host::read_file(instances() / folder / "instance.json").value_or(""))
            .value_or(Instance{});
    }
    static std::string error(std::string_view code, std::string_view message) {
        return fmt::format(R"({{"code":"{}","message":"{}"}})", code, message);
    }

    UserFolders folders;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
};

TEST_F(InstanceCommandsTest, FirstListMakesAndShowsTheDefaultInstance) {
    const auto listed = list();
    const Instance expected{"hadrel-survival", "Hadrel Survival", "1.21.1", "vanilla", 0, std::nullopt,
                            (instances() / "Hadrel Survival").string()};
    EXPECT_EQ(listed, std::vector<Instance>{expected});
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(InstanceCommandsTest, CreatedInstanceKeepsNameAndVersionAsGiven) {
    const Instance made = create("   ", "not-a-version");
    const Instance expected{"___", "   ", "not-a-version", "vanilla", 0, std::nullopt, (instances() / "___").string()};
    EXPECT_EQ(made, expected);
    EXPECT_EQ(stored("___"), expected);
    for (const char* sub : {"mods", "saves", "config"}) EXPECT_TRUE(std::filesystem::is_directory(instances() / "___" / sub));

    EXPECT_EQ(create("Hadrel Survival").id, "Hadrel_Survival");
    // The folder carries the id as it reads, whatever the system's code page.
    const Instance cyrillic = create("Мой мир");
    EXPECT_EQ(cyrillic.id, "Мой_мир");
    EXPECT_TRUE(std::filesystem::is_directory(instances() / host::path_from_utf8("Мой_мир") / "mods"));
    EXPECT_EQ(cyrillic.path, host::path_to_utf8_lossy(instances() / host::path_from_utf8("Мой_мир")));
    std::vector<std::string> ids;
    for (const auto& i : list()) ids.push_back(i.id);
    // Listing after creation: the default instance was never made (the folder was not empty).
    EXPECT_EQ(ids, (std::vector<std::string>{"___", "Hadrel_Survival", "Мой_мир"}));
}

TEST_F(InstanceCommandsTest, EmptyNameTouchesNothing) {
    EXPECT_EQ(call("create_instance", R"({"name":"","version":"1.21"})").body,
              error("INVALID_NAME", "Имя профиля пустое"));
    EXPECT_FALSE(std::filesystem::exists(folders.app_data()));
}

TEST_F(InstanceCommandsTest, NameWhoseFolderHoldsAnInstanceGetsTheNextFreeId) {
    const Instance first = create("My World", "1.20.1");
    ASSERT_TRUE(host::write_file(instances() / "My_World" / "mods" / "a.jar", "x"));
    EXPECT_EQ(create("My_World", "1.21").id, "My_World-2");
    EXPECT_EQ(create("My.World").id, "My_World-3");
    EXPECT_EQ(stored("My_World"), first);
    EXPECT_EQ(stored("My_World-2").name, "My_World");
    EXPECT_EQ(stored("My_World-2").path, (instances() / "My_World-2").string());
}

TEST_F(InstanceCommandsTest, IdIsFreeOnlyWithoutAnEntryOfThatNameAndWithoutAnInstanceCarryingIt) {
    list();  // makes the default instance, id "hadrel-survival" in the folder "Hadrel Survival"
    ASSERT_TRUE(host::write_file(instances() / "Blocked", "a file"));
    ASSERT_TRUE(host::create_dirs(instances() / "Empty" / "saves"));
    const std::pair<std::string, std::string> cases[] = {
        {"hadrel-survival", "hadrel-survival-2"},
        {"Blocked", "Blocked-2"},  // a file in the way: the system's own "already exists"
        {"Empty", "Empty-2"},      // a folder without a record is someone's, too
    };
    for (const auto& [name, id] : cases) {
        const Instance made = create(name);
        EXPECT_EQ(made.id, id) << name;
        EXPECT_EQ(stored(id), made) << name;
    }
    EXPECT_EQ(host::read_file(instances() / "Blocked").value_or(""), "a file");
    EXPECT_FALSE(std::filesystem::exists(instances() / "Empty" / "instance.json"));
    // Play on the default still finds the default.
    EXPECT_EQ(stored("Hadrel Survival").name, "Hadrel Survival");
}

TEST_F(InstanceCommandsTest, ADanglingLinkKeepsItsNameFromBeingTaken) {
    if (on_windows()) GTEST_SKIP() << kPlantsALink;
    ASSERT_TRUE(host::create_dirs(instances()));
    std::filesystem::create_directory_symlink(instances() / "nowhere", instances() / "Dangling");
    const Instance made = create("Dangling");
    EXPECT_EQ(made.id, "Dangling-2");
    EXPECT_EQ(stored("Dangling-2"), made);
    EXPECT_FALSE(std::filesystem::exists(instances() / "nowhere"));
}

TEST_F(InstanceCommandsTest, NameTooLongForTheFileSystemIsInvalidName) {
    if (on_windows()) {
        // Windows counts 255 UTF-16 units for a name and 260 for the whole path.
        EXPECT_EQ(call("create_instance", string_args({{"name", std::string(300, 'x')}, {"version", "1"}})).body,
                  error("INVALID_NAME", "Слишком длинное имя профиля"));
        EXPECT_EQ(create(std::string(40, 'y')).id, std::string(40, 'y'));
    } else {
        const Reply reply = call("create_instance", string_args({{"name", std::string(300, 'x')}, {"version", "1"}}));
        EXPECT_EQ(reply.body, error("INVALID_NAME", "Слишком длинное имя профиля"));
        // 128 Cyrillic letters are 256 bytes, one more than a name may have here.
        std::string cyrillic;
        for (int i = 0; i < 128; ++i) cyrillic += "ж";
        EXPECT_EQ(call("create_instance", string_args({{"name", cyrillic}, {"version", "1"}})).body,
                  error("INVALID_NAME", "Слишком длинное имя профиля"));
        EXPECT_EQ(create(std::string(255, 'y')).id, std::string(255, 'y'));
        // The same name again would need the id "{255 bytes}-2".
        EXPECT_EQ(call("create_instance", string_args({{"name", std::string(255, 'y')}, {"version", "1"}})).body,
                  error("INVALID_NAME", "Слишком длинное имя профиля"));
    }
}

TEST_F(InstanceCommandsTest, InstancesFolderThatIsAFileIsIoError) {
    ASSERT_TRUE(host::create_dirs(folders.app_data()));
    ASSERT_TRUE(host::write_file(instances(), "a file"));
    const Reply reply = call("create_instance", R"({"name":"Any","version":"1.21"})");
    EXPECT_EQ(failure_of(reply), "IO_ERROR: " + system_error_text(std::errc::not_a_directory, kWinDirectory));
}

TEST_F(InstanceCommandsTest, ListCountsModsAfreshAndSkipsWhatDoesNotRead) {
    const Instance made = create("Modded");
    for (const char* name : {"mod.jar", "mod.JAR", ".jar", "mod.jar.disabled"})
        ASSERT_TRUE(host::write_file(instances() / "Modded" / "mods" / name, "x"));
    ASSERT_TRUE(host::create_dirs(instances() / "Modded" / "mods" / "extra.jar"));
    const Instance bare = create("Bare");
    std::filesystem::remove_all(instances() / "Bare" / "mods");
    ASSERT_TRUE(host::create_dirs(instances() / "No record"));
    ASSERT_TRUE(host::create_dirs(instances() / "Broken"));
    ASSERT_TRUE(host::write_file(instances() / "Broken" / "instance.json", "{\"id\":"));
    ASSERT_TRUE(host::write_file(instances() / "stray.json", serialize_instance(made)));
    const std::string record_before = *host::read_file(instances() / "Modded" / "instance.json");

    const auto listed = list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "Bare");
    EXPECT_EQ(listed[0].modsCount, 0u);
    EXPECT_EQ(listed[1].id, "Modded");
    EXPECT_EQ(listed[1].modsCount, 2u);
    EXPECT_EQ(*host::read_file(instances() / "Modded" / "instance.json"), record_before);
    (void)bare;
}

TEST_F(InstanceCommandsTest, ListOnUnusableInstancesFolderIsIoError) {
    ASSERT_TRUE(host::create_dirs(folders.app_data()));
    ASSERT_TRUE(host::write_file(instances(), "a file"));
    EXPECT_EQ(failure_of(call("list_instances")), "IO_ERROR: " + system_error_text(std::errc::not_a_directory, kWinDirectory));
}

TEST_F(InstanceCommandsTest, UpdateFindsTheDefaultByItsIdAndKeepsStoredFields) {
    list();
    const auto file = instances() / "Hadrel Survival" / "instance.json";
    Instance played = stored("Hadrel Survival");
    played.lastPlayed = "05.06.2024 07:08";
    played.loader = "fabric";
    ASSERT_TRUE(host::write_file(file, instance_to_pretty_json(played)));
    ASSERT_TRUE(host::write_file(instances() / "Hadrel Survival" / "mods" / "m.jar", "x"));

    Instance expected = played;
    expected.version = "1.20.1";
    EXPECT_EQ(ok_body(call("update_instance_version", R"({"instanceId":"hadrel-survival","version":"1.20.1"})")),
              serialize_instance(expected));  // the stored modsCount (0), not a fresh count
    EXPECT_EQ(*host::read_file(file), instance_to_pretty_json(expected));
    EXPECT_EQ(list()[0].modsCount, 1u);
}

TEST_F(InstanceCommandsTest, UpdateWithUnknownOrPathLikeIdWritesNothing) {
    list();
    create("alpha");
    // A record that "instances/.." joined with "instance.json" would reach.
    Instance outside = stored("alpha");
    outside.id = "..";
    ASSERT_TRUE(host::write_file(folders.app_data() / "instance.json", serialize_instance(outside)));
    const auto before = folder_snapshot(folders.root());
    for (const char* id : {"Hadrel-Survival", "Hadrel Survival", "..", "../alpha", "alpha/..", "..\\alpha", "a/b", "nope"})
        EXPECT_EQ(failure_of(call("update_instance_version", string_args({{"instanceId", id}, {"version", "9"}}))),
                  fmt::format("INSTANCE_NOT_FOUND: Профиль {} не найден", id));
    EXPECT_EQ(folder_snapshot(folders.root()), before);
}

TEST_F(InstanceCommandsTest, FailedWriteLeavesTheOldRecordWhole) {
    if (on_windows()) GTEST_SKIP() << kNoFileSizeCap;
    create("Kept", "1.20");
    const auto file = instances() / "Kept" / "instance.json";
    const std::string before = *host::read_file(file);
    {
        const FileSizeLimit cap(before.size() + 10);
        const Reply reply = call("update_instance_version",
                                 R"({"instanceId":"Kept","version":")" + std::string(200, '9') + "\"}");
        EXPECT_EQ(reply.body, error("IO_ERROR", "File too large (os error 27)"));
    }
    EXPECT_EQ(*host::read_file(file), before);
    EXPECT_EQ(folder_snapshot(instances() / "Kept").size(), 4u);  // the record and three folders, no leftovers
}

// A version names the launch's folders: one that is no plain file name is refused before any file
// work, whether it comes with a new instance or replaces a stored version.
TEST_F(InstanceCommandsTest, VersionThatIsNoPlainFileNameIsRefusedBeforeAnyFileWork) {
    const std::vector<std::string> versions{"1.21.0/../../../../OUT/net-version",
                                            (folders.root() / "abs").string(),
                                            "1.21\\..\\x",
                                            "1.21:stream",
                                            "..",
                                            ". .",
                                            "",
                                            "CON",
                                            "1.21\n"};
    for (const auto& version : versions) {
        EXPECT_EQ(failure_of(call("create_instance", string_args({{"name", "A"}, {"version", version}}))),
                  fmt::format("PARSE_ERROR: Недопустимый идентификатор версии «{}»", version))
            << version;
    }
    EXPECT_FALSE(std::filesystem::exists(folders.app_data()));
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "abs"));

    create("Kept", "1.21");
    const auto before = folder_snapshot(folders.root());
    for (const auto& version : versions)
        EXPECT_EQ(failure_of(call("update_instance_version", string_args({{"instanceId", "Kept"}, {"version", version}}))),
                  fmt::format("PARSE_ERROR: Недопустимый идентификатор версии «{}»", version))
            << version;
    EXPECT_EQ(folder_snapshot(folders.root()), before);
}

TEST_F(InstanceCommandsTest, UnknownDataFolderIsPathError) {
    if (on_windows()) GTEST_SKIP() << "Windows always answers the roaming application-data folder (a known folder)";
    const NoDataFolder unknown;
    for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
             {"list_instances", "{}"},
             {"create_instance", R"({"name":"A","version":"1"})"},
             {"update_instance_version", R"({"instanceId":"a","version":"1"})"}})
        EXPECT_EQ(call(name, args).body, error("PATH_ERROR", "unknown path")) << name;
}

TEST_F(InstanceCommandsTest, MissingArgumentsAreRefused) {
    const Reply reply = call("update_instance_version", R"({"version":"1"})");
    EXPECT_EQ(reply.kind, Reply::Kind::refusal);
    EXPECT_EQ(reply.body,
              "invalid args `instanceId` for command `update_instance_version`: command update_instance_version "
              "missing required key instanceId");
}

}  // namespace
}  // namespace hadrel::testing
