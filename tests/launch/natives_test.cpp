// Natives archives unpacked flat into one folder, and the folders inside it that the JVM arguments
// name, which the launch makes.

#include <gtest/gtest.h>

#include <algorithm>

#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "instances/instance_store.hpp"
#include "launch/launch_arguments.hpp"
#include "launch/natives.hpp"
#include "support/archive_maker.hpp"
#include "support/record_from_json.hpp"
#include "support/temp_dir.hpp"
#include "support/variable_folders.hpp"
#include "support/version_fixtures.hpp"

namespace hadrel::testing {
namespace {

// Per the expectations, both "/" and "\\" separate components and a drive prefix like "C:" is
// dropped. A trailing separator, a trailing "..", or an empty name gives no file, while a trailing
// "." falls back to the component before it. A device name like CON, even with an extension, and a
// name holding ":" are refused.
TEST(NativeFileName, TakesTheLastComponentByWindowsRules) {
    EXPECT_EQ(native_file_name("windows/x64/org/lwjgl/lwjgl.dll"), "lwjgl.dll");
    EXPECT_EQ(native_file_name("META-INF\\MANIFEST.MF"), "MANIFEST.MF");
    EXPECT_EQ(native_file_name("lib.so"), "lib.so");
    EXPECT_EQ(native_file_name("C:lib.dll"), "lib.dll");
    EXPECT_EQ(native_file_name("a/b/"), std::nullopt);
    EXPECT_EQ(native_file_name("a\\b\\"), std::nullopt);
    EXPECT_EQ(native_file_name("a/.."), std::nullopt);
    EXPECT_EQ(native_file_name("a/."), "a");  // a trailing "." component is no component
    EXPECT_EQ(native_file_name(""), std::nullopt);
    // Names Windows would not take as files: a device and an alternate data stream.
    EXPECT_EQ(native_file_name("lib/CON.dll"), std::nullopt);
    EXPECT_EQ(native_file_name("a/b:stream.dll"), std::nullopt);
}

// Checks that every file lands directly in the output folder under its last name, and that a file
// already there is left alone.
TEST(ExtractNatives, FlattensEveryFileAndTheLaterArchiveWins) {
    TempDir dir;
    const auto first = dir.path() / "first.jar";
    const auto second = dir.path() / "second.jar";
    const auto folders_only = dir.path() / "folders.jar";
    const auto out = dir.path() / "natives";
    std::filesystem::create_directories(out);
    // This file predates the extraction and must survive it, which shows extract_natives does not
    // empty the folder first.
    ASSERT_TRUE(host::write_file(out / "old.dll", "from an earlier launch"));
    // The first archive holds one folder entry, two usable files and four names native_file_name
    // refuses ("up/..", the CON device, the stream name and "..."). The refused ones are skipped,
    // not failed.
    ASSERT_TRUE(host::write_file(first, make_archive(ArchiveFormat::zip_deflated,
                                                     {folder_entry("windows/"), file_entry("windows/x64/org/lwjgl/lwjgl.dll", "one"),
                                                      file_entry("META-INF/MANIFEST.MF", "manifest"),
                                                      file_entry("up/..", "skipped"), file_entry("lib/CON.dll", "device"),
                                                      file_entry("a/b:stream.dll", "stream"), file_entry("...", "dots")})));
    ASSERT_TRUE(host::write_file(second, make_archive(ArchiveFormat::zip_stored, {file_entry("other/lwjgl.dll", "two")})));
    // An archive of folders only writes nothing and does not fail the call.
    ASSERT_TRUE(host::write_file(folders_only, make_archive(ArchiveFormat::zip_stored, {folder_entry("only/")})));

    const std::vector<std::filesystem::path> archives = {first, second, folders_only};
    ASSERT_TRUE(extract_natives(archives, out));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    // Only file names appear: the "windows/" folder entry made no folder, and the rejected entries
    // wrote nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"MANIFEST.MF", "lwjgl.dll", "old.dll"}));
    // Both archives hold a lwjgl.dll; the later one in the list overwrites the earlier.
    EXPECT_EQ(host::read_file(out / "lwjgl.dll").value_or(""), "two");
}

TEST(ExtractNatives, FailuresNameTheirKind) {
    TempDir dir;
    const auto out = dir.path() / "natives";
    std::filesystem::create_directories(out);
    const std::vector<std::filesystem::path> missing = {dir.path() / "missing.jar"};
    // Per these cases, a missing archive is io_error, a file that is no zip is unzip_error, and a
    // folder standing where a file must go is io_error.
    EXPECT_EQ(extract_natives(missing, out).error().code, ErrorCode::io_error);

    const auto garbage = dir.path() / "garbage.jar";
    ASSERT_TRUE(host::write_file(garbage, "this is no zip archive at all"));
    const std::vector<std::filesystem::path> not_zip = {garbage};
    EXPECT_EQ(extract_natives(not_zip, out).error().code, ErrorCode::unzip_error);

    // A natives jar is a zip: a tar.gz is not read, and nothing of it is written.
    const auto tar = dir.path() / "tar.jar";
    ASSERT_TRUE(host::write_file(tar, make_archive(ArchiveFormat::tar_gz, {file_entry("from-tar.so", "t")})));
    const std::vector<std::filesystem::path> tar_jar = {tar};
    EXPECT_EQ(extract_natives(tar_jar, out).error().code, ErrorCode::unzip_error);
    // The tar.gz is refused before anything of it is written, so its entry never appears in the
    // output folder.
    EXPECT_FALSE(std::filesystem::exists(out / "from-tar.so"));

    // A file of the entry's name cannot be made where a folder stands.
    std::filesystem::create_directories(out / "blocked.dll");
    const auto blocked = dir.path() / "blocked.jar";
    ASSERT_TRUE(host::write_file(blocked, make_archive(ArchiveFormat::zip_stored, {file_entry("x/blocked.dll", "b")})));
    const std::vector<std::filesystem::path> into_folder = {blocked};
    EXPECT_EQ(extract_natives(into_folder, out).error().code, ErrorCode::io_error);
}

// The folders inside the natives folder that the JVM arguments name.

using Texts = std::vector<std::string>;

// Compares paths as their text, so a mismatch prints readable strings and the separators are
// compared exactly.
Texts texts(const std::vector<std::filesystem::path>& paths) {
    Texts out;
    for (const auto& p : paths) out.push_back(path_text(p));
    return out;
}

// The JVM arguments of a record as a launch on `platform` builds them, the user's options after.
std::vector<std::string> jvm_args_of(std::string_view record, const std::filesystem::path& natives,
                                     const host::TargetPlatform& platform, const std::string& user = "") {
    // The variables take the natives folder from the argument, so the built JVM arguments contain
    // paths below it.
    const auto details = record_from_json<VersionDetails>(record);
    const auto vars = build_launch_variables(details, {"Steve", "uuid-1"}, Settings{},
                                             variable_folders("/g", "/a", "/l", natives), platform);
    return build_jvm_args(details, vars, user, platform);
}

TEST(NativeSubfolders, TheNewestRecordsNameFourFolders) {
    struct Case {
        const host::TargetPlatform* platform;
        std::filesystem::path natives;
    };
    // Each platform uses a natives path in its own native form, so the folders found must be
    // joined with that platform's separator.
    for (const Case& c : {Case{&host::kLinux, "/i/.natives/26.2"}, Case{&host::kWindows, "C:\\i\\.natives\\26.2"}}) {
        const auto args = jvm_args_of(kRecord262, c.natives, *c.platform);
        EXPECT_EQ(texts(native_subfolders(args, c.natives)),
                  texts({c.natives / "java", c.natives / "jna", c.natives / "lwjgl", c.natives / "netty"}))
            << c.platform->os_name;
        // 1.21.x records name the natives folder itself, which the launch has made already.
        EXPECT_TRUE(native_subfolders(jvm_args_of(kRecord1214, c.natives, *c.platform), c.natives).empty());
    }
}

TEST(NativeSubfolders, OnlyFoldersBelowTheNativesFolder) {
    const std::filesystem::path natives = "/i/.natives/26.2";
    // Per the expectation, only "-D" properties count, and only when the value starts with the
    // natives path followed by one "/" or "\\" and something after it. A value that merely extends
    // the name ("26.2x"), climbs with "..", holds a drive colon, or has an empty or mixed double
    // separator is ignored. A folder named twice is listed once, in first-seen order.
    const std::vector<std::string> args = {
        "-Da=/i/.natives/26.2/x/y",   "-Db=/i/.natives/26.2\\w",  "-Dsame=/i/.natives/26.2/x/y",
        "-Dc=/i/.natives/26.2",       "-Dd=/i/.natives/26.2/",    "-De=/i/.natives/26.2x",
        "-Df=/i/.natives/26.2/../up", "-Dg=/i/.natives/26.2/C:x", "-Dh=/elsewhere/java",
        "-Xss=/i/.natives/26.2/not-a-property", "-Di",          "/i/.natives/26.2/bare",
        "-Dj=/i/.natives/26.2//x",    "-Dk=/i/.natives/26.2/\\x",
    };
    EXPECT_EQ(texts(native_subfolders(args, natives)), texts({natives / "x" / "y", natives / "w"}));
}

TEST(NativeSubfolders, AreMadeAndAFileInTheWayIsAnIoError) {
    TempDir dir;
    const auto natives = dir.path() / ".natives" / "26.2";
    const auto args = jvm_args_of(kRecord262, natives, host::current_platform());
    // The platform is the one the test runs on, so the names are made as real folders under the
    // temporary folder.
    ASSERT_TRUE(create_native_subfolders(args, natives));
    for (const char* name : {"java", "jna", "lwjgl", "netty"})
        EXPECT_TRUE(std::filesystem::is_directory(natives / name)) << name;
    // Made again: nothing changes.
    EXPECT_TRUE(create_native_subfolders(args, natives));

    const auto blocked = dir.path() / "blocked";
    std::filesystem::create_directories(blocked);
    // A plain file named "jna" stands where a folder is needed, so making that folder fails with
    // io_error.
    ASSERT_TRUE(host::write_file(blocked / "jna", "a file"));
    const auto made = create_native_subfolders(jvm_args_of(kRecord262, blocked, host::current_platform()), blocked);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, ErrorCode::io_error);
}

}  // namespace
}  // namespace hadrel::testing
