// Whole-file reads: only regular files are read, and nothing under the name can stall the open.
// The folder steps: a failure carries the system's own code and message.

#include <gtest/gtest.h>


#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/sha1.hpp"
#include "support/fifo.hpp"
#include "support/system_error.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

namespace hadrel::testing {
namespace {

TEST(ReadFile, ReadsRegularFilesOnlyAndNeverWaits) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    const auto folder = dir.path() / "instance.json";
    ASSERT_TRUE(host::write_file(file, "abc"));
    ASSERT_TRUE(host::create_dirs(folder));

    struct Case {
        std::filesystem::path path;
        std::string read;  // the bytes, or "error " and the message
        std::string sha1;
    };
    const std::string is_folder = "error " + system_error_text(std::errc::is_a_directory, kWinAccessDenied);
    const std::string missing = "error " + system_error_text(std::errc::no_such_file_or_directory, kWinFileNotFound);
    std::vector<Case> cases = {
        {file, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {folder, is_folder, is_folder},
        {dir.path() / "missing", missing, missing},
    };
    if (on_windows()) {
        cases.push_back({"NUL", "error Not a regular file", "error Not a regular file"});
    } else {
        const auto fifo = dir.path() / "auth.json";
        ASSERT_TRUE(make_fifo(fifo));  // no writer: a blocking open would wait forever
        cases.push_back({fifo, "error Not a regular file", "error Not a regular file"});
        cases.push_back({"/dev/null", "error Not a regular file", "error Not a regular file"});
    }
    const auto shown = [](const Expected<std::string>& got) {
        return got ? *got : "error " + got.error().message;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto read = host::read_file(c.path);
        EXPECT_EQ(shown(read), c.read);
        if (!read) {
            EXPECT_EQ(read.error().code, ErrorCode::io_error);
        }
        EXPECT_EQ(shown(file_sha1_hex(c.path)), c.sha1);
    }
}

// A plain file where a folder is needed (CI runs as root: no folder can be made unwritable). On
// Windows each step must answer with the system's error number and text, not the C runtime's errno
// under a Windows number ("Not a directory (os error 20)").
TEST(FolderSteps, AFileInTheWayIsTheSystemsOwnError) {
    TempDir dir;
    const auto file = dir.path() / "instances";
    ASSERT_TRUE(host::write_file(file, "a file"));
    const auto failure = [](const Expected<void>& done) { return done ? std::string("done") : done.error().message; };
    struct Case {
        const char* what;
        std::function<std::string()> step;
        std::errc posix;
        std::vector<unsigned long> windows;  // where Wine's answer is not Windows', both
    };
    const std::vector<Case> cases = {
        {"create_dirs on the file", [&] { return failure(host::create_dirs(file)); }, std::errc::not_a_directory,
         {kWinDirectory}},
        {"create_dirs under the file", [&] { return failure(host::create_dirs(file / "Hadrel Survival" / "mods")); },
         std::errc::not_a_directory, {kWinDirectory}},
        {"create_folder under the file", [&] { return io_error_text(host::create_folder(file / "new")); },
         std::errc::not_a_directory, {kWinPathNotFound}},
        {"create_folder on the file", [&] { return io_error_text(host::create_folder(file)); }, std::errc::file_exists,
         {kWinAlreadyExists}},
        {"list_folder of the file",
         [&] {
             const auto listing = host::list_folder(file);
             return listing ? std::string("listed") : listing.error().message;
         },
         std::errc::not_a_directory, {kWinDirectory, kWinInvalidName}},
        {"list_folder under the file",
         [&] {
             const auto listing = host::list_folder(file / "sub");
             return listing ? std::string("listed") : listing.error().message;
         },
         std::errc::not_a_directory, {kWinPathNotFound}},
        {"move_entry under the file", [&] { return failure(host::move_entry(file, file / "moved")); },
         std::errc::not_a_directory, {kWinPathNotFound}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected;
        for (const unsigned long windows : c.windows) expected.push_back(system_error_text(c.posix, windows));
        if (!on_windows()) expected.resize(1);
        const std::string got = c.step();
        EXPECT_TRUE(std::find(expected.begin(), expected.end(), got) != expected.end()) << got << "\nexpected " << expected[0];
    }
    EXPECT_EQ(host::read_file(file).value_or("gone"), "a file");
    // What the instance claim takes for a name in use, whatever the system's number.
    EXPECT_EQ(host::create_folder(file), std::errc::file_exists);
}

TEST(FolderSteps, RemoveTreeTakesAFolderWithItsContentAndMissingIsNoError) {
    TempDir dir;
    const auto tree = dir.path() / "jdk-21";
    ASSERT_TRUE(host::create_dirs(tree / "bin"));
    ASSERT_TRUE(host::write_file(tree / "bin" / "java", "x"));
    ASSERT_TRUE(host::write_file(tree / "release", "x"));
    const auto kept = dir.path() / "kept";
    ASSERT_TRUE(host::write_file(kept, "x"));
    EXPECT_TRUE(host::remove_tree(tree));
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_TRUE(host::remove_tree(tree));
    EXPECT_TRUE(host::remove_tree(kept));
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// A file held open (a JDK's file in use while an earlier JDK gives way to a new one): Windows
// deletes no file open without delete sharing, and remove_tree answers with the system's own number
// and text, not the C runtime's EACCES ("Permission denied (os error 13)"). Linux removes it like
// any other.
TEST(FolderSteps, RemoveTreeOfAFileHeldOpen) {
    TempDir dir;
    const auto tree = dir.path() / "jdk-21";
    const auto java = tree / "bin" / "java.exe";
    ASSERT_TRUE(host::create_dirs(java.parent_path()));
    ASSERT_TRUE(host::write_file(java, "x"));
    std::ifstream held(java, std::ios::binary);
    ASSERT_TRUE(held.is_open());
    const auto removed = host::remove_tree(tree);
    EXPECT_EQ(removed ? std::string("removed") : removed.error().message,
              on_windows() ? system_error_text(std::errc::permission_denied, kWinSharingViolation) : "removed");
    EXPECT_EQ(std::filesystem::exists(java), on_windows());
}

}  // namespace
}  // namespace hadrel::testing
