// Windows path rules on every build: record fields that become file names and relative paths.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "util/safe_path.hpp"

namespace hadrel::testing {
namespace {

using Components = std::vector<std::string>;

// One expected split of a path text: the kind of prefix it opens with, whether it starts at a
// root, and the components that remain after the prefix.
struct ParseCase {
    std::string text;
    PathPrefix prefix;
    bool rooted;
    Components components;
};

// Both separators split; empty and "." components vanish while ".." stays, and the prefix text
// (drive, server and share, volume, device and pipe) never shows up among the components.
// "C:x.jar" has a drive but no root, a lone "\\server" is no share, and "1:x" is no drive, so its
// colon stays inside a component.
const ParseCase kParseCases[] = {
    {"", PathPrefix::none, false, {}},
    {"a/b\\c.jar", PathPrefix::none, false, {"a", "b", "c.jar"}},
    {"a//b/./c/", PathPrefix::none, false, {"a", "b", "c"}},
    {"../x/..", PathPrefix::none, false, {"..", "x", ".."}},
    {"/etc/passwd", PathPrefix::none, true, {"etc", "passwd"}},
    {"\\Windows\\win.ini", PathPrefix::none, true, {"Windows", "win.ini"}},
    {"C:\\Windows\\System32", PathPrefix::drive, true, {"Windows", "System32"}},
    {"c:/x", PathPrefix::drive, true, {"x"}},
    {"C:x.jar", PathPrefix::drive, false, {"x.jar"}},
    {"\\\\server\\share\\dir\\f.jar", PathPrefix::unc, true, {"dir", "f.jar"}},
    {"//server/share/f.jar", PathPrefix::unc, true, {"f.jar"}},
    {"\\\\server", PathPrefix::none, true, {"server"}},
    {"\\\\?\\C:\\x\\y", PathPrefix::verbatim, true, {"x", "y"}},
    {"\\\\?\\UNC\\server\\share\\x", PathPrefix::verbatim, true, {"x"}},
    {"\\\\?\\Volume{1}\\x", PathPrefix::verbatim, true, {"x"}},
    {"\\\\.\\COM1", PathPrefix::device, true, {}},
    {"\\\\.\\pipe\\name", PathPrefix::device, true, {"name"}},
    {"1:x", PathPrefix::none, false, {"1:x"}},
};

class ParseWindowsPath : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWindowsPath, SplitsByWindowsRules) {
    const ParseCase& c = GetParam();
    const WindowsPath p = parse_windows_path(c.text);
    EXPECT_EQ(p.prefix, c.prefix) << c.text;
    EXPECT_EQ(p.rooted, c.rooted) << c.text;
    EXPECT_EQ(p.components, c.components) << c.text;
}

// Test names may hold only letters, digits and underscores, so each case is named by its index;
// the path text itself comes out in the failure messages.
INSTANTIATE_TEST_SUITE_P(Cases, ParseWindowsPath, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return "case" + std::to_string(info.index); });

// Expected verdicts for one text: as a single file name, and as a relative path of one or more
// components.
struct SafetyCase {
    std::string text;
    bool plain_file_name;
    bool safe_relative_path;
};

// A plain file name is exactly one component, so "./a.jar" and "a//b/" pass only as relative
// paths. Both checks refuse: a text naming nothing, any ".." or component of only dots and blanks,
// roots, drives, shares, any colon, NUL, control bytes including 0x7f, and Windows device names in
// any case, with any extension or a blank before it, counting COM0, LPT0 and the superscripts ¹ ²
// ³. A longer stem ("CONSOLE", "com10", "COM¹x") is an ordinary name.
const SafetyCase kSafetyCases[] = {
    // Ordinary record values.
    {"1.21.1", true, true},
    {"fabric-loader-0.16.0-1.21.1", true, true},
    {"bdf48ef6b5d0d23bbb02e17d04865216179f510a", true, true},
    {"17.json", true, true},
    {"org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar", false, true},
    {"org\\lwjgl\\lwjgl.jar", false, true},
    {"bd/bdf48ef6b5d0d23bbb02e17d04865216179f510a", false, true},
    {"./a.jar", false, true},
    {"a//b/", false, true},
    {"Привет.json", true, true},
    // Nothing to name.
    {"", false, false},
    {".", false, false},
    {"./", false, false},
    {"/", false, false},
    // Parents.
    {"..", false, false},
    {"../x.jar", false, false},
    {"a/../../x.jar", false, false},
    {"a\\..\\..\\x.jar", false, false},
    {"a/..", false, false},
    {"...", false, false},
    {".. ", false, false},
    {"a/. ./b", false, false},
    // Roots, drives, shares, streams.
    {"/etc/passwd", false, false},
    {"\\Windows\\win.ini", false, false},
    {"C:\\Windows\\x.dll", false, false},
    {"C:x.jar", false, false},
    {"c:", false, false},
    {"\\\\server\\share\\x", false, false},
    {"//server/share/x", false, false},
    {"\\\\?\\C:\\x", false, false},
    {"\\\\.\\COM1", false, false},
    {"file.jar:stream", false, false},
    {"a/b:c/d", false, false},
    // Embedded NUL would cut the path short in the system calls.
    {std::string("..\0x", 4), false, false},
    {std::string("a\0", 2), false, false},
    // Control characters are refused by Windows and disguise a name elsewhere.
    {"1.21\n", false, false},
    {"a\tb/c.jar", false, false},
    {"a\x7f", false, false},
    // Windows device names.
    {"CON", false, false},
    {"con.json", false, false},
    {"NUL", false, false},
    {"aux.tar.gz", false, false},
    {"COM1", false, false},
    {"lpt9.txt", false, false},
    {"a/PRN/b", false, false},
    {"COM0", false, false},
    {"LPT0.jar", false, false},
    {"COM¹.jar", false, false},
    {"lpt³", false, false},
    {"mods/Com² .jar", false, false},
    {"nul .txt", false, false},
    {"COM¹x.jar", true, true},
    {"LPT⁴.jar", true, true},  // only ¹ ² ³ are kept for devices
    {"CONSOLE", true, true},
    {"com10", true, true},
};

class PathSafety : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(PathSafety, PlainFileNameAndSafeRelativePath) {
    const SafetyCase& c = GetParam();
    EXPECT_EQ(is_plain_file_name(c.text), c.plain_file_name) << c.text;
    EXPECT_EQ(is_safe_relative_path(c.text), c.safe_relative_path) << c.text;
    // The join succeeds in exactly the cases the relative-path check accepts, so the two checks
    // are held to one table.
    EXPECT_EQ(join_safe_relative("/base", c.text).has_value(), c.safe_relative_path) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, PathSafety, ::testing::ValuesIn(kSafetyCases),
                         [](const ::testing::TestParamInfo<SafetyCase>& info) { return "case" + std::to_string(info.index); });

// A portable name is also stored as written on Windows, which drops a trailing dot or blank.
TEST(PortableFileName, PlainNamesWithoutATrailingDotOrBlank) {
    // Leading dots and inner blanks are allowed; device stems, control bytes, the empty name and
    // ".." are refused as they are for plain names.
    const std::pair<std::string, bool> cases[] = {
        {"sodium-0.5.jar", true}, {".hidden.jar", true}, {"a b.jar", true}, {"x.jar.", false}, {"x.jar ", false},
        {"x. ", false},           {"NUL.jar", false},    {"com1.jar", false}, {"CON", false},   {"a\x01.jar", false},
        {"", false},              {"..", false},
    };
    for (const auto& [name, portable] : cases) EXPECT_EQ(is_portable_file_name(name), portable) << name;
}

// The one rule for a file name taken from an archive entry or sent from outside: the natives and
// the mod file names go through it (a JDK entry keeps its folders: is_safe_relative_path).
TEST(LastPlainComponent, TheLastComponentWhenItIsAPlainFileName) {
    // The last component is taken after empty and "." components fall away, whatever prefix or
    // ".." comes before it ("../../x.jar" gives "x.jar"); nothing is returned when there is no
    // component or when it is only dots and blanks, a device stem, or holds a colon, NUL or
    // control byte.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"windows/x64/org/lwjgl/lwjgl.dll", "lwjgl.dll"},
        {"META-INF\\MANIFEST.MF", "MANIFEST.MF"},
        {"C:lib.dll", "lib.dll"},
        {"\\\\server\\share\\x.jar", "x.jar"},
        {"../../x.jar", "x.jar"},
        {"dir/.", "dir"},
        {"dir/", "dir"},
        {"COM¹x.dll", "COM¹x.dll"},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"C:", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"a/..", std::nullopt},
        {"...", std::nullopt},
        {"a/. .", std::nullopt},
        // A device on Windows, whatever folder it is written into.
        {"lib/CON.dll", std::nullopt},
        {"lib\\nul", std::nullopt},
        {"x64/com1.dll", std::nullopt},
        {"LPT³.so", std::nullopt},
        // An alternate data stream of "b" on Windows, or a drive-relative name.
        {"a/b:stream.dll", std::nullopt},
        {"a/1:x.dll", std::nullopt},
        {std::string("lib\0.dll", 8), std::nullopt},
        {"lib/a\x01.dll", std::nullopt},
    };
    for (const auto& [name, file_name] : cases) EXPECT_EQ(last_plain_component(name), file_name) << name;
}

// Each component is appended with the path's "/" operator, so mixed separators and "." disappear
// and the result equals a join built by hand; a parent step or an absolute path yields nothing.
TEST(JoinSafeRelative, JoinsComponentByComponent) {
    const std::filesystem::path base = "/data/minecraft/libraries";
    EXPECT_EQ(join_safe_relative(base, "org\\lwjgl/./lwjgl.jar"), base / "org" / "lwjgl" / "lwjgl.jar");
    EXPECT_EQ(join_safe_relative(base, "a.jar"), base / "a.jar");
    EXPECT_EQ(join_safe_relative(base, "../a.jar"), std::nullopt);
    EXPECT_EQ(join_safe_relative(base, "/abs/a.jar"), std::nullopt);
}

// A whole path an installer names is used only below the folder it must stay in.
TEST(RelativeBelow, ThePartBelowTheFolderWhenItIsSafe) {
    // The folder must match whole components with the same case ("/database" and "/DATA" fail),
    // and the rest must be a nonempty safe relative path: nothing below the folder, any "..", a
    // second root after it, a drive-relative name or a device all give nothing. A relative path
    // never lies below the folder, an empty folder accepts nothing, and "/" works as a folder.
    const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
        {"/data", "/data/minecraft/libraries/a.jar", "minecraft/libraries/a.jar"},
        {"/data", "/data/minecraft/../instances/x/auth.json", std::nullopt},
        {"/data", "/data/../outside/victim.txt", std::nullopt},
        {"/data", "/data", std::nullopt},
        {"/data", "/data/", std::nullopt},
        {"/data", "/database/a.jar", std::nullopt},
        {"/data", "/elsewhere/a.jar", std::nullopt},
        {"/data", "../data/a.jar", std::nullopt},
        {"/data", "a.jar", std::nullopt},
        {"/data", "/data//etc/passwd", std::nullopt},
        {"/data", "/DATA/a.jar", std::nullopt},
        {"/", "/a.jar", "a.jar"},
        {"", "a.jar", std::nullopt},
        // A Windows folder, with either separator after it.
        {"C:\\Users\\u\\data", "C:\\Users\\u\\data\\minecraft/libraries/a.jar", "minecraft/libraries/a.jar"},
        {"C:\\Users\\u\\data", "C:\\Users\\u\\data/minecraft\\..\\..\\x", std::nullopt},
        {"C:\\Users\\u\\data", "C:\\Users\\u\\data\\C:x", std::nullopt},
        {"C:\\Users\\u\\data", "C:\\Users\\u\\data\\lib\\CON", std::nullopt},
    };
    for (const auto& [folder, path, below] : cases)
        EXPECT_EQ(relative_below(folder, path), below) << folder << " " << path;
}

}  // namespace
}  // namespace hadrel::testing
