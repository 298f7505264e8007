// The folders of a launch, from the app data folder and the instance's record.

#include "launch/launch_folders.hpp"

#include <gtest/gtest.h>

#include "host/path_text.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

using host::path_from_utf8;

TEST(LaunchFolders, RecordTextsAreUtf8Names) {
    // A user folder named in Cyrillic, as on a Russian Windows, and a version with a letter
    // outside ASCII: the folders carry the names as they read.
    TempDir dir;
    const auto instance_folder = dir.path() / path_from_utf8("Иван") / path_from_utf8("Мой_мир");
    const Instance instance{"Мой_мир", "Мой мир", "1.21.1-é", "vanilla", 0, std::nullopt,
                            host::path_to_utf8_lossy(instance_folder)};
    const LaunchFolders f = launch_folders(DataLayout(dir.path() / "data"), instance);
    EXPECT_EQ(f.instance, instance_folder);
    EXPECT_EQ(f.natives, instance_folder / ".natives" / path_from_utf8("1.21.1-é"));
    EXPECT_EQ(f.version, dir.path() / "data" / "minecraft" / "versions" / path_from_utf8("1.21.1-é"));
    ASSERT_TRUE(create_launch_folders(f));
    EXPECT_TRUE(std::filesystem::is_directory(instance_folder / "mods"));
}

}  // namespace
}  // namespace hadrel::testing
