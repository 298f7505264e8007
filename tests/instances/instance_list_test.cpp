/*
 * Checks count_mods, which counts entries of an instance's "mods" folder, folders too, whose
 * extension is exactly lowercase "jar". A missing mods folder, or a file in its place, counts
 * zero. Also checks has_jar_extension, which takes the text after the last dot unless that dot
 * starts the name.
 */
#include "instances/instance_list.hpp"

#include <gtest/gtest.h>

#include "host/file_io.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

TEST(CountMods, CountsEntriesWithExactJarExtension) {
    TempDir instance;
    const auto mods = instance / "mods";
    ASSERT_TRUE(host::create_dirs(mods / "extra.jar"));  // a folder counts too
    for (const char* name : {"mod.jar", "..jar", "mod.JAR", ".jar", "mod.jar.disabled", "jar", "notes.txt"})
        ASSERT_TRUE(host::write_file(mods / name, "x"));
    // "..jar" counts because its last dot is not its first character. ".jar" has no extension,
    // "mod.JAR" differs in case, and "mod.jar.disabled" ends in "disabled".
    EXPECT_EQ(count_mods(instance.path()), 3u);  // extra.jar, mod.jar, ..jar
}

TEST(CountMods, UnlistableModsFolderCountsNothing) {
    TempDir instance;
    EXPECT_EQ(count_mods(instance.path()), 0u);
    ASSERT_TRUE(host::write_file(instance / "mods", "a file, not a folder"));
    EXPECT_EQ(count_mods(instance.path()), 0u);
}

TEST(HasJarExtension, FollowsTheLastDotUnlessItStartsTheName) {
    EXPECT_TRUE(has_jar_extension("a.b.jar"));
    EXPECT_TRUE(has_jar_extension("..jar"));
    EXPECT_FALSE(has_jar_extension(".jar"));
    EXPECT_FALSE(has_jar_extension("a.jar."));
    EXPECT_FALSE(has_jar_extension("a.Jar"));
}

}  // namespace
}  // namespace hadrel::testing
