// Whole-file reads: only regular files are read, and nothing under the name can stall the open.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "host/file_io.hpp"
#include "support/temp_dir.hpp"
#include "util/sha1.hpp"

namespace hadrel::testing {
namespace {

TEST(ReadFile, ReadsRegularFilesOnlyAndNeverWaits) {
    TempDir dir;
    const auto file = dir.path() / "settings.json";
    const auto fifo = dir.path() / "auth.json";
    const auto folder = dir.path() / "instance.json";
    ASSERT_TRUE(host::write_file(file, "abc"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would wait forever
    ASSERT_TRUE(host::create_dirs(folder));

    struct Case {
        std::filesystem::path path;
        std::string read;  // the bytes, or "error " and the message
        std::string sha1;
    };
    const Case cases[] = {
        {file, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {fifo, "error Not a regular file", "error Not a regular file"},
        {"/dev/null", "error Not a regular file", "error Not a regular file"},
        {folder, "error Is a directory (os error 21)", "error Is a directory (os error 21)"},
        {dir.path() / "missing", "error No such file or directory (os error 2)",
         "error No such file or directory (os error 2)"},
    };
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
