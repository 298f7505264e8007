#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "java/jdk_entry_path.hpp"

namespace hadrel {
namespace {

TEST(JdkEntryPathTest, SafeNamesBecomeSegmentsAndOthersAreSkipped) {
    struct Case {
        std::string name;
        std::vector<std::string> segments;
    };
    const Case cases[] = {
        {"jdk-21.0.5+11/bin/java.exe", {"jdk-21.0.5+11", "bin", "java.exe"}},
        {R"(jdk-21.0.5+11\lib\server\jvm.dll)", {"jdk-21.0.5+11", "lib", "server", "jvm.dll"}},
        {"a//b/./c/", {"a", "b", "c"}},
        {"./jdk/release", {"jdk", "release"}},
        // Anything that could leave the folder, or name a device or stream inside it, is skipped
        // whole: no part of it is written.
        {"../../x.exe", {}},
        {"a/b/../c", {}},
        {R"(..\..\Windows\System32\evil.dll)", {}},
        {"/abs/p", {}},
        {R"(C:\Windows\x)", {}},
        {R"(\\server\share\x)", {}},
        {"a/b:c/d", {}},
        {"jdk/bin/java.exe:stream", {}},
        {"jdk/CON/x.dll", {}},
        {"jdk/lib/CON.dll", {}},
        {"jdk/lib/nul", {}},
        {"jdk/.../x.dll", {}},
        {"...", {}},
        {"..", {}},
        {"./", {}},
        {"C:", {}},
        {"", {}},
        {"/", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(jdk_entry_segments(c.name), c.segments) << c.name;
}

}  // namespace
}  // namespace hadrel
