// Temporary files are created, never opened: a link planted at a name is not written through.

#include "host/unique_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

#include "host/file_io.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

namespace hadrel::host {
namespace {

namespace fs = std::filesystem;

TEST(CreateNewFile, RefusesAnyNameThatIsTakenAndFollowsNoLink) {
    if (testing::on_windows()) GTEST_SKIP() << testing::kPlantsALink;
    testing::TempDir dir;
    ASSERT_TRUE(write_file(dir / "victim", "precious"));
    fs::create_symlink(dir / "victim", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_TRUE(write_file(dir / "plain", "old"));
    for (const char* name : {"link", "dangling", "plain"}) EXPECT_FALSE(FileWriter::create_new(dir / name)) << name;
    EXPECT_EQ(read_file(dir / "victim").value_or(""), "precious");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(read_file(dir / "plain").value_or(""), "old");
}

TEST(CreateUniqueBeside, NamesAreNewEachTimeBesideTheTarget) {
    testing::TempDir dir;
    std::set<fs::path> names;
    for (int i = 0; i < 3; ++i) {
        auto made = create_unique_beside(dir / "mod.jar", ".part");
        ASSERT_TRUE(made);
        EXPECT_EQ(made->path.parent_path(), dir.path());
        EXPECT_TRUE(made->path.filename().string().starts_with("mod.jar."));
        EXPECT_EQ(made->path.extension(), ".part");
        names.insert(made->path);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_FALSE(create_unique_beside(dir / "missing" / "x", ".tmp"));
}

// Whole-file replacement through a temporary file: links planted at the temporary names a
// predictable writer would take (the target's name with ".tmp", or with the process id and a
// counter) stay as they are, and so do their targets.
TEST(WriteFileAtomic, PlantedLinksAreNotWrittenThrough) {
    if (testing::on_windows()) GTEST_SKIP() << testing::kPlantsALink;
    testing::TempDir dir;
    ASSERT_TRUE(write_file(dir / "victim", "precious"));
    const fs::path target = dir / "settings.json";
    std::set<fs::path> links;
    links.insert(fs::path(target.string() + ".tmp"));
    for (unsigned n = 0; n < 64; ++n) links.insert(fs::path(target.string() + "." + std::to_string(::getpid()) + "." +
                                                            std::to_string(n) + ".tmp"));
    for (const auto& link : links) fs::create_symlink(dir / "victim", link);

    ASSERT_TRUE(write_file_atomic(target, "{\"new\":1}"));
    EXPECT_EQ(read_file(target).value_or(""), "{\"new\":1}");
    EXPECT_EQ(read_file(dir / "victim").value_or(""), "precious");
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        ++entries;
        if (links.contains(e.path())) {
            EXPECT_TRUE(fs::is_symlink(e.path())) << e.path();
        }
    }
    EXPECT_EQ(entries, links.size() + 2) << "no temporary file is left behind";
}

}  // namespace
}  // namespace hadrel::host
