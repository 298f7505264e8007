#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "java/jdk_entry_path.hpp"

namespace hadrel {
namespace {

TEST(JdkEntryPathTest, NamesAreReducedToSegmentsInsideTheFolder) {
    struct Case {
        std::string name;
        std::vector<std::string> segments;
    };
    const Case cases[] = {
        {"jdk-21.0.5+11/bin/java.exe", {"jdk-21.0.5+11", "bin", "java.exe"}},
        {"../../x.exe", {"x.exe"}},
        {"/abs/p", {"abs", "p"}},
        {R"(C:\Windows\x)", {"Windows", "x"}},
        {"a/b:c/d", {"a", "d"}},
        {"a/b/../c", {"a", "b", "c"}},
        {R"(\\server\share\x)", {"server", "share", "x"}},
        {R"(..\..\Windows\System32\evil.dll)", {"Windows", "System32", "evil.dll"}},
        {"a//b/./c/", {"a", "b", "c"}},
        // An entry whose own name is no plain file name is skipped: a stream, a device, dots.
        {"jdk/bin/java.exe:stream", {}},
        {"jdk/lib/CON.dll", {}},
        {"jdk/lib/nul", {}},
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
