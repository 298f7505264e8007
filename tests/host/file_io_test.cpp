// Whole-file reads: only regular files are read, and nothing under the name can stall the open.

#include <gtest/gtest.h>


#include "host/file_io.hpp"
#include "host/sha1.hpp"
#include "support/fifo.hpp"
#include "support/system_error.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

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

}  // namespace
}  // namespace hadrel::testing
