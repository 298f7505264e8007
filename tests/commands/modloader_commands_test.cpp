// get_modloader and uninstall_modloader through the dispatcher.

#include <gtest/gtest.h>

#include "host/file_io.hpp"
#include "instances/instance_store.hpp"
#include "support/command_call.hpp"
#include "support/file_size_limit.hpp"
#include "support/folder_snapshot.hpp"
#include "support/recording_sink.hpp"
#include "support/system_error.hpp"
#include "support/this_system.hpp"
#include "support/user_folders.hpp"

namespace hadrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInfoPretty =
    "{\n  \"loader\": \"fabric\",\n  \"version\": \"0.16.9\",\n  \"profileId\": \"fabric-loader-0.16.9-1.21.1\"\n}";
constexpr std::string_view kInfoCompact =
    R"({"loader":"fabric","version":"0.16.9","profileId":"fabric-loader-0.16.9-1.21.1"})";

class ModloaderCommandsTest : public ::testing::Test {
protected:
    ModloaderCommandsTest() {
        instance = Instance{"modded", "Modded", "1.21.1", "fabric", 0, std::nullopt, folder().string()};
        EXPECT_TRUE(host::create_dirs(folder()));
        EXPECT_TRUE(host::write_file(folder() / "instance.json", instance_to_pretty_json(instance)));
    }

    commands::Reply call(const std::string& name, const std::string& id = "modded") {
        return call_command(app, state, name, string_args({{"instanceId", id}}));
    }
    fs::path folder() const { return folders.app_data() / "instances" / "Modded"; }
    void put(std::string_view name, std::string_view content) {
        ASSERT_TRUE(host::write_file(folder() / name, content));
    }
    Instance stored() const {
        return deserialize_instance(host::read_file(folder() / "instance.json").value_or("")).value_or(Instance{});
    }

    UserFolders folders;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
    Instance instance;
};

TEST_F(ModloaderCommandsTest, InfoFileIsTheOnlyMarkOfAnInstalledLoader) {
    put("modloader.json", "{}");
    EXPECT_EQ(ok_body(call("get_modloader")), "null");

    put("modloader-info.json",
        "{\"profileId\": \"fabric-loader-0.16.9-1.21.1\", \"extra\": 1,\n \"version\": \"0.16.9\", \"loader\": \"fabric\"}");
    EXPECT_EQ(ok_body(call("get_modloader")), kInfoCompact);
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(ModloaderCommandsTest, UnreadableInfoFileIsAnError) {
    struct Case {
        std::string content;  // empty: a folder of that name
        std::string failure;
    };
    const Case cases[] = {
        {R"({"loader":"fabric","version":"0.16.9"})", "PARSE_ERROR: missing field `profileId` at line 1 column 38"},
        {"\xEF\xBB\xBF" + std::string(kInfoCompact), "PARSE_ERROR: expected value at line 1 column 1"},
        {"{\"loader\":\"fabric\",\"version\":\"0.16.9\xff\",\"profileId\":\"p\"}",
         "IO_ERROR: stream did not contain valid UTF-8"},
        {"", "IO_ERROR: " + system_error_text(std::errc::is_a_directory, kWinAccessDenied)},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder() / "modloader-info.json");
        if (c.content.empty())
            ASSERT_TRUE(host::create_dirs(folder() / "modloader-info.json"));
        else
            put("modloader-info.json", c.content);
        EXPECT_EQ(failure_of(call("get_modloader")), c.failure) << c.content;
    }
}

TEST_F(ModloaderCommandsTest, UninstallMakesTheInstanceVanillaAndRemovesBothFiles) {
    put("modloader.json", R"({"id":"fabric-loader-0.16.9-1.21.1"})");
    put("modloader-info.json", kInfoPretty);

    EXPECT_EQ(ok_body(call("uninstall_modloader")), "null");
    Instance expected = instance;
    expected.loader = "vanilla";
    EXPECT_EQ(*host::read_file(folder() / "instance.json"), instance_to_pretty_json(expected));
    EXPECT_FALSE(fs::exists(folder() / "modloader.json"));
    EXPECT_FALSE(fs::exists(folder() / "modloader-info.json"));
    EXPECT_EQ(ok_body(call("get_modloader")), "null");
    EXPECT_TRUE(sink.events().empty());
}

TEST_F(ModloaderCommandsTest, UninstallWithoutLoaderFilesRewritesTheRecord) {
    instance.loader = "vanilla";
    put("instance.json", serialize_instance(instance));  // compact: the rewrite is visible
    EXPECT_EQ(ok_body(call("uninstall_modloader")), "null");
    EXPECT_EQ(*host::read_file(folder() / "instance.json"), instance_to_pretty_json(instance));

    // The info file alone goes as well.
    put("modloader-info.json", kInfoPretty);
    EXPECT_EQ(ok_body(call("uninstall_modloader")), "null");
    EXPECT_FALSE(fs::exists(folder() / "modloader-info.json"));
}

TEST_F(ModloaderCommandsTest, UnknownInstanceChangesNothing) {
    put("modloader.json", "{}");
    put("modloader-info.json", kInfoPretty);
    const auto before = folder_snapshot(folders.app_data());
    EXPECT_EQ(failure_of(call("get_modloader", "Modded")), "INSTANCE_NOT_FOUND: Профиль Modded не найден");
    EXPECT_EQ(failure_of(call("uninstall_modloader", "nope")), "INSTANCE_NOT_FOUND: Профиль nope не найден");
    EXPECT_EQ(folder_snapshot(folders.app_data()), before);
}

TEST_F(ModloaderCommandsTest, FailedRecordWriteKeepsTheLoaderFiles) {
    if (on_windows()) GTEST_SKIP() << kNoFileSizeCap;
    put("instance.json", serialize_instance(instance));
    put("modloader.json", "{}");
    put("modloader-info.json", kInfoPretty);
    const auto before = folder_snapshot(folder());
    {
        const FileSizeLimit cap(serialize_instance(instance).size());
        EXPECT_EQ(failure_of(call("uninstall_modloader")), "IO_ERROR: File too large (os error 27)");
    }
    EXPECT_EQ(folder_snapshot(folder()), before);
}

// A loader file that stays would still be merged by the next launch: the uninstall says so
// instead of answering success.
TEST_F(ModloaderCommandsTest, LoaderFileThatCannotBeRemovedFailsTheUninstall) {
    ASSERT_TRUE(host::create_dirs(folder() / "modloader.json" / "inner"));
    put("modloader-info.json", kInfoPretty);
    EXPECT_EQ(failure_of(call("uninstall_modloader")),
              "IO_ERROR: " + system_error_text(std::errc::is_a_directory, kWinAccessDenied));
    EXPECT_EQ(stored().loader, "vanilla");
    EXPECT_FALSE(fs::exists(folder() / "modloader-info.json"));  // the second removal still ran

    fs::remove_all(folder() / "modloader.json");
    EXPECT_EQ(ok_body(call("uninstall_modloader")), "null");
}

}  // namespace
}  // namespace hadrel::testing
