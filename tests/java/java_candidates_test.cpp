#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "java/java.hpp"
#include "support/temp_dir.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> texts(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.string());
    return out;
}

Settings automatic() {
    return Settings{};
}

Settings own_path(std::string path, bool automatic_choice = false) {
    Settings s;
    s.javaAuto = automatic_choice;
    s.javaPath = std::move(path);
    return s;
}

JavaEnvironment windows_machine() {
    JavaEnvironment env;
    env.java_home = R"(C:\Program Files\Eclipse Adoptium\jdk-21.0.2.13-hotspot)";
    env.path = R"(C:\Windows\system32;"C:\Tools;Java\bin";;C:\Java\bin\;D:)";
    env.program_files = R"(C:\Program Files)";
    env.program_files_x86 = R"(C:\Program Files (x86))";
    return env;
}

JavaSearchInputs windows_inputs(JavaEnvironment env) {
    JavaSearchInputs inputs;
    inputs.platform = &host::kWindows;
    inputs.vendor_roots = java_vendor_roots(host::kWindows, env);
    inputs.env = std::move(env);
    return inputs;
}

TEST(JavaCandidatesTest, WindowsVendorRootsInTheirOrder) {
    EXPECT_EQ(texts(java_vendor_roots(host::kWindows, windows_machine())),
              (std::vector<std::string>{R"(C:\Program Files\Java)", R"(C:\Program Files\Eclipse Adoptium)",
                                        R"(C:\Program Files\Microsoft)", R"(C:\Program Files\Amazon Corretto)",
                                        R"(C:\Program Files\Zulu)", R"(C:\Program Files (x86)\Java)"}));
    JavaEnvironment only_32_bit;
    only_32_bit.program_files_x86 = R"(C:\Program Files (x86))";
    EXPECT_EQ(texts(java_vendor_roots(host::kWindows, only_32_bit)),
              (std::vector<std::string>{R"(C:\Program Files (x86)\Java)"}));
    EXPECT_TRUE(java_vendor_roots(host::kWindows, JavaEnvironment{}).empty());
    EXPECT_EQ(texts(java_vendor_roots(host::kLinux, windows_machine())), (std::vector<std::string>{"/usr/lib/jvm"}));
}

TEST(JavaCandidatesTest, ListsByTheWindowsRules) {
    struct Case {
        const char* what;
        Settings settings;
        JavaEnvironment env;
        std::vector<std::string> expected;
    };
    JavaEnvironment empty_home_and_path;
    empty_home_and_path.java_home = "";
    empty_home_and_path.path = "";
    const Case cases[] = {
        {"the whole automatic list",
         automatic(),
         windows_machine(),
         {R"(C:\Program Files\Eclipse Adoptium\jdk-21.0.2.13-hotspot\bin\java.exe)", R"(C:\Windows\system32\java.exe)",
          R"(C:\Tools;Java\bin\java.exe)", "java.exe", R"(C:\Java\bin\java.exe)", "D:java.exe", "java.exe"}},
        {"the user's own path, trimmed, and nothing else",
         own_path(" \t D:\\jdk\\bin\\java.exe \u3000"),
         windows_machine(),
         {R"(D:\jdk\bin\java.exe)"}},
        {"a blank own path means the automatic list",
         own_path("  \t "),
         empty_home_and_path,
         {R"(bin\java.exe)", "java.exe", "java.exe"}},
        {"the automatic choice ignores the own path",
         own_path(R"(D:\jdk\bin\java.exe)", true),
         JavaEnvironment{},
         {"java.exe"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(java_candidates(c.settings, windows_inputs(c.env))), c.expected) << c.what;
}

TEST(JavaCandidatesTest, ListsByTheLinuxRules) {
    JavaSearchInputs inputs;
    inputs.platform = &host::kLinux;
    inputs.env.java_home = "/opt/jdk-21/";
    inputs.env.path = "/usr/local/bin::bin:/usr/bin";
    inputs.env.program_files = "/ignored";
    EXPECT_EQ(texts(java_candidates(automatic(), inputs)),
              (std::vector<std::string>{"/opt/jdk-21/bin/java", "/usr/local/bin/java", "java", "bin/java",
                                        "/usr/bin/java", "java"}));
}

TEST(JavaCandidatesTest, VendorFolderEntriesNamedAsRuntimes) {
    testing::TempDir dir;
    const fs::path root = dir / "jvm";
    for (const char* name : {"jdk-21.0.2+13", "JDK-17", "zulu-17", "graalvm-ce-21", "openjre-8", "Java"})
        fs::create_directories(root / name);
    std::ofstream(root / "old-jdk.tar.gz") << "a plain file is listed all the same";

    JavaSearchInputs inputs;
    inputs.platform = &host::kLinux;
    inputs.vendor_roots = {dir / "missing", root};
    auto found = texts(java_candidates(automatic(), inputs));
    ASSERT_EQ(found.back(), "java");
    found.pop_back();
    std::sort(found.begin(), found.end());
    // The entries are listed as this system names them; the rest follows the target's rules.
    const auto entry = [&](const char* name) { return (root / name).string() + "/bin/java"; };
    EXPECT_EQ(found, (std::vector<std::string>{entry("graalvm-ce-21"), entry("jdk-21.0.2+13"), entry("old-jdk.tar.gz"),
                                               entry("openjre-8")}));
}

TEST(JavaCandidatesTest, SamePathByComponents) {
    struct Case {
        const host::TargetPlatform* platform;
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {&host::kWindows, R"(C:\Java\bin\java.exe)", "C:/Java/bin/java.exe", true},
        {&host::kWindows, R"(C:\Java\\bin\.\java.exe)", R"(C:\Java\bin\java.exe\)", true},
        {&host::kWindows, R"(C:\Java\bin\java.exe)", R"(C:\java\bin\java.exe)", false},
        {&host::kWindows, R"(C:\Java\bin\java.exe)", R"(c:\Java\bin\java.exe)", false},
        {&host::kWindows, R"(C:Java\bin\java.exe)", R"(C:\Java\bin\java.exe)", false},
        {&host::kWindows, R"(\Java\bin\java.exe)", R"(Java\bin\java.exe)", false},
        {&host::kWindows, R"(.\java.exe)", "java.exe", false},
        {&host::kWindows, R"(bin\.\java.exe)", "bin/java.exe", true},
        {&host::kWindows, R"(C:\Java\..\bin)", R"(C:\bin)", false},
        {&host::kLinux, "/usr//bin/./java", "/usr/bin/java/", true},
        {&host::kLinux, "/usr/bin/java", "usr/bin/java", false},
        {&host::kLinux, R"(a\b)", "a/b", false},
        {&host::kLinux, "./java", "java", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(same_java_path(*c.platform, c.a, c.b), c.same) << c.platform->os_name << ": " << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace hadrel
