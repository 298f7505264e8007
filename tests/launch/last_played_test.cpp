// lastPlayed written into "instance.json" once the game has started.

#include <gtest/gtest.h>

#include <regex>

#include "host/file_io.hpp"
#include "launch/last_played.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

TEST(LastPlayed, LocalTimeHasTheDayFirstForm) {
    EXPECT_TRUE(std::regex_match(local_date_time_now(), std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")));
}

TEST(LastPlayed, KeepsWhatAnotherCommandChangedMeanwhile) {
    TempDir dir;
    const Instance at_launch{"id", "Name", "1.21.1", "vanilla", 0, std::nullopt, dir.path().string()};
    Instance changed = at_launch;
    changed.loader = "fabric";
    changed.version = "1.21.4";
    ASSERT_TRUE(host::write_file(dir.path() / "instance.json", instance_to_pretty_json(changed)));

    InstanceStore instances;
    record_last_played(instances, dir.path(), at_launch, "01.02.2025 10:20");
    auto stored = deserialize_instance(host::read_file(dir.path() / "instance.json").value_or(""));
    ASSERT_TRUE(stored);
    changed.lastPlayed = "01.02.2025 10:20";
    EXPECT_EQ(*stored, changed);
}

TEST(LastPlayed, AnUnreadableFileIsReplacedByTheLaunchCopy) {
    TempDir dir;
    ASSERT_TRUE(host::write_file(dir.path() / "instance.json", "{broken"));
    const Instance at_launch{"id", "Name", "1.21.1", "vanilla", 0, std::nullopt, dir.path().string()};
    InstanceStore instances;
    record_last_played(instances, dir.path(), at_launch, "01.02.2025 10:20");
    auto stored = deserialize_instance(host::read_file(dir.path() / "instance.json").value_or(""));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lastPlayed, "01.02.2025 10:20");
    EXPECT_EQ(stored->name, "Name");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace hadrel::testing
