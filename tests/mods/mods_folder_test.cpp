// Bare mod file names and the order of the mods list.

#include <gtest/gtest.h>

#include "mods/mods_folder.hpp"

namespace hadrel {
namespace {

TEST(ModFileName, KeepsOnlyTheLastNormalComponent) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"examplemod-fabric-1.0.jar", "examplemod-fabric-1.0.jar"},
        {"mods/examplemod.jar", "examplemod.jar"},
        {"mods\\examplemod.jar", "examplemod.jar"},
        {"../../x.jar", "x.jar"},
        {"..\\..\\x.jar", "x.jar"},
        {"C:x.jar", "x.jar"},
        {"C:\\Windows\\x.jar", "x.jar"},
        {"\\\\server\\share\\x.jar", "x.jar"},
        {"\\\\?\\C:\\x.jar", "x.jar"},
        {"/etc/passwd", "passwd"},
        {"dir/", "dir"},
        {"dir/.", "dir"},
        {"dir//./", "dir"},
        {"Mod Name (1).JAR", "Mod Name (1).JAR"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {"/", ""},
        {"C:", ""},
        {"\\\\server\\share", ""},
        {"...", ""},
        {"mods/CON.jar", ""},
        {"mods/x.jar:stream", ""},
    };
    for (const auto& [given, bare] : cases) EXPECT_EQ(mod_file_name(given), bare) << given;
}

TEST(SortModFiles, ByteOrderAndStable) {
    const auto sorted = sort_mod_files({{"alpha.jar", 1}, {"a.jar", 2}, {"Zeta.jar", 3}, {"a-1.jar", 4}, {"a.jar", 5}});
    EXPECT_EQ(sorted, (std::vector<InstalledMod>{
                          {"Zeta.jar", 3}, {"a-1.jar", 4}, {"a.jar", 2}, {"a.jar", 5}, {"alpha.jar", 1}}));
    EXPECT_EQ(sort_mod_files({{"é.jar", 0}, {"z.jar", 0}})[0].filename, "z.jar");
}

TEST(InstalledModJson, CompactWithEscapedName) {
    EXPECT_EQ(serialize_installed_mod({"a \"b\".jar", 18446744073709551615u}),
              R"({"filename":"a \"b\".jar","size":18446744073709551615})");
}

}  // namespace
}  // namespace hadrel
