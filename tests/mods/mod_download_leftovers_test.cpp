// The partial files that killed mod downloads leave in an instance's mods folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "host/file_io.hpp"
#include "host/unique_file.hpp"
#include "mods/mod_download_leftovers.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;

TEST(ModDownloadLeftovers, OnlyTheDownloadsOwnOldPartialFilesGo) {
    testing::TempDir dir;
    const fs::path mods = dir / "mods";
    ASSERT_TRUE(host::create_dirs(mods));
    const auto before_start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto make = [&](const std::string& name, bool old) {
        EXPECT_TRUE(host::write_file(mods / name, "PK partial"));
        if (old) fs::last_write_time(mods / name, before_start);
    };
    // The names the downloads give, made as they make them: a change of their form reaches the
    // cleaner too.
    for (const char* mod : {"sodium.jar", "Mod 1.0.jar"}) make(host::part_path_for(mod).string(), true);
    {
        auto unique = host::create_unique_beside(mods / "sodium.jar", host::kPartSuffix);
        ASSERT_TRUE(unique);
        ASSERT_TRUE(unique->writer.close());
        fs::last_write_time(unique->path, before_start);
    }
    const std::set<std::string> kept = {
        "sodium.jar",                        // an installed mod
        "lithium.jar.part",                  // written by this run: a download may be using it
        "notes.part",                        // no mod's
        "pack.zip.part",                     // no mod's
        "iris.JAR.part",                     // not what the mods list takes for a mod
        ".jar.part",                         // "jar" is the name, not an extension
        "sodium.jar.ABCDEF0123456789.part",  // not a name a download gives
        "sodium.jar.0123456789abcde.part",   // 15 digits
        "sodium.jar.part.bak",
    };
    for (const std::string& name : kept) make(name, name != "lithium.jar.part");
    ASSERT_TRUE(host::create_dirs(mods / "folder.jar.part"));
    std::set<std::string> expected = kept;
    expected.insert("folder.jar.part");
    if (!testing::on_windows()) {
        fs::last_write_time(mods / "folder.jar.part", before_start);
        // A link is never removed, nor followed to what it names.
        EXPECT_TRUE(host::write_file(dir / "victim", "x"));
        fs::last_write_time(dir / "victim", before_start);
        fs::create_symlink(dir / "victim", mods / "linked.jar.part");
        expected.insert("linked.jar.part");
    }

    remove_stale_mod_downloads(dir.path());
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(mods)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, expected);
    if (!testing::on_windows()) {
        EXPECT_TRUE(fs::exists(dir / "victim"));
    }
}

}  // namespace
}  // namespace hadrel
