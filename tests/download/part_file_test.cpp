// The name a download is written under until it is whole: the target's own name and ".part", for
// any name the file system holds (on Windows, also those outside the ANSI code page).

#include <gtest/gtest.h>

#include "download/part_file.hpp"
#include "host/path_text.hpp"

namespace hadrel::testing {
namespace {

TEST(PartPath, IsTheTargetsNameWithPartAdded) {
    for (const char* name : {"mods/sodium-fabric-0.6.5+mc1.21.4.jar", "моды/Мой мод — 日本.jar", "libraries/a.b/c"}) {
        const std::filesystem::path target = host::path_from_utf8(name);
        EXPECT_EQ(part_path_for(target), host::path_from_utf8(std::string(name) + ".part")) << name;
        EXPECT_EQ(part_path_for(target).parent_path(), target.parent_path()) << name;
    }
}

}  // namespace
}  // namespace hadrel::testing
