#include "host/path_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hadrel::host {
namespace {

TEST(PathListTest, EntriesByEachPlatformsRule) {
    struct Case {
        const TargetPlatform* platform;
        std::string value;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {&kWindows, R"(C:\Java\bin;D:\x)", {R"(C:\Java\bin)", R"(D:\x)"}},
        {&kWindows, R"("C:\a;b\bin";C:\c)", {R"(C:\a;b\bin)", R"(C:\c)"}},
        {&kWindows, R"(C:\"quoted part"\bin)", {R"(C:\quoted part\bin)"}},
        {&kWindows, ";C:\\x;", {"", "C:\\x", ""}},
        {&kWindows, "", {""}},
        {&kWindows, R"("unclosed;still one)", {"unclosed;still one"}},
        {&kLinux, "/usr/bin::/bin:", {"/usr/bin", "", "/bin", ""}},
        {&kLinux, R"("/a";b)", {R"("/a";b)"}},
        {&kLinux, "", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_path_list(c.value, *c.platform), c.entries) << c.value;
}

}  // namespace
}  // namespace hadrel::host
