// Natives archives unpacked flat into one folder.

#include <gtest/gtest.h>

#include <algorithm>

#include "host/file_io.hpp"
#include "launch/natives.hpp"
#include "support/archive_maker.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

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
}

TEST(ExtractNatives, FlattensEveryFileAndTheLaterArchiveWins) {
    TempDir dir;
    const auto first = dir.path() / "first.jar";
    const auto second = dir.path() / "second.jar";
    const auto folders_only = dir.path() / "folders.jar";
    const auto out = dir.path() / "natives";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(host::write_file(out / "old.dll", "from an earlier launch"));
    ASSERT_TRUE(host::write_file(first, make_archive(ArchiveFormat::zip_deflated,
                                                     {folder_entry("windows/"), file_entry("windows/x64/org/lwjgl/lwjgl.dll", "one"),
                                                      file_entry("META-INF/MANIFEST.MF", "manifest"),
                                                      file_entry("up/..", "skipped")})));
    ASSERT_TRUE(host::write_file(second, make_archive(ArchiveFormat::zip_stored, {file_entry("other/lwjgl.dll", "two")})));
    ASSERT_TRUE(host::write_file(folders_only, make_archive(ArchiveFormat::zip_stored, {folder_entry("only/")})));

    const std::vector<std::filesystem::path> archives = {first, second, folders_only};
    ASSERT_TRUE(extract_natives(archives, out));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"MANIFEST.MF", "lwjgl.dll", "old.dll"}));
    EXPECT_EQ(host::read_file(out / "lwjgl.dll").value_or(""), "two");
}

TEST(ExtractNatives, FailuresNameTheirKind) {
    TempDir dir;
    const auto out = dir.path() / "natives";
    std::filesystem::create_directories(out);
    const std::vector<std::filesystem::path> missing = {dir.path() / "missing.jar"};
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
    EXPECT_FALSE(std::filesystem::exists(out / "from-tar.so"));

    // A file of the entry's name cannot be made where a folder stands.
    std::filesystem::create_directories(out / "blocked.dll");
    const auto blocked = dir.path() / "blocked.jar";
    ASSERT_TRUE(host::write_file(blocked, make_archive(ArchiveFormat::zip_stored, {file_entry("x/blocked.dll", "b")})));
    const std::vector<std::filesystem::path> into_folder = {blocked};
    EXPECT_EQ(extract_natives(into_folder, out).error().code, ErrorCode::io_error);
}

}  // namespace
}  // namespace hadrel::testing
