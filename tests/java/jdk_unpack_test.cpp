/*
 * Checks extract_jdk_zip against archives that make_archive builds in memory, once for each
 * format: stored zip, deflated zip and gzipped tar. Each parameterized test unpacks into the
 * "java" folder inside a TempDir and then inspects the result with tree, content and executable.
 * It compares the whole temporary folder, so anything written outside the destination shows up.
 * The cases cover hostile entry names, folder creation, overwriting, execute bits under Linux and
 * Windows rules, and links. A separate test covers input that fails and what stays on disk
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/file_io.hpp"
#include "java/java_installer.hpp"
#include "support/archive_maker.hpp"
#include "support/system_error.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveFormat;
using testing::file_entry;
using testing::folder_entry;
using testing::make_archive;

// Every file and folder under `root`, as relative paths, folders with a trailing "/".
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // generic_string uses forward slashes on every platform, so the expected sets also match
        // on Windows.
        std::string rel = fs::relative(e.path(), root).generic_string();
        // The link check must come first because is_directory follows links, so a link to a folder
        // would otherwise be listed as a folder. By default the iterator does not descend through
        // folder links.
        if (e.is_symlink())
            rel += " -> link";
        else if (e.is_directory())
            rel += "/";
        out.insert(rel);
    }
    return out;
}

std::string content(const fs::path& file) {
    // A missing or unreadable file yields "<unreadable>", so a comparison fails with a readable
    // value instead of stopping the test.
    return host::read_file(file).value_or("<unreadable>");
}

// Whether the file may be run by its owner, its group and everyone else.
bool executable(const fs::path& file) {
    constexpr auto kEveryoneRuns = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // With the error_code overload, a missing file counts as not executable instead of throwing.
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // All three bits are needed: mode 0744 has only the owner's bit and gives false.
    return !ec && (status.permissions() & kEveryoneRuns) == kEveryoneRuns;
}

class JdkUnpackTest : public ::testing::TestWithParam<ArchiveFormat> {
protected:
    // The destination sits one level down, so anything that escapes it shows in the parent.
    fs::path destination() const { return dir_ / "java"; }
    // The fixture is built anew for each test, so no earlier extraction leaks into another case.
    testing::TempDir dir_;
};

// Entries that could leave the folder, or open a device, are skipped; the rest is unpacked.
TEST_P(JdkUnpackTest, EvilNamesAreSkipped) {
    // Only the two entries that stay inside jdk-21.0.5+11 and name no device should survive.
    // "release" comes after every bad name, so skipping those names must not end extraction early.
    const std::string archive = make_archive(GetParam(), {
                                                             file_entry("jdk-21.0.5+11/bin/java.exe", "java"),
                                                             file_entry("../../x.exe", "up"),
                                                             file_entry("jdk-21.0.5+11/../y.exe", "up and in"),
                                                             file_entry("/abs/p", "absolute"),
                                                             file_entry(R"(C:\Windows\x)", "drive"),
                                                             file_entry("a/b:c/d", "stream"),
                                                             file_entry("jdk-21.0.5+11/CON/x.dll", "device"),
                                                             file_entry("..", "skipped"),
                                                             file_entry("C:", "skipped"),
                                                             folder_entry("./"),
                                                             file_entry("jdk-21.0.5+11/release", "last"),
                                                         });
    // Skipped entries are not failures, so the extraction as a whole succeeds.
    ASSERT_TRUE(extract_jdk_zip(archive, destination()));
    // The test compares the tree of dir_, not of destination(), so a file that escaped into the
    // parent would appear as an extra member.
    EXPECT_EQ(tree(dir_.path()),
              (std::set<std::string>{"java/", "java/jdk-21.0.5+11/", "java/jdk-21.0.5+11/bin/",
                                     "java/jdk-21.0.5+11/bin/java.exe", "java/jdk-21.0.5+11/release"}));
}

TEST_P(JdkUnpackTest, FoldersAreMadeWithOrWithoutFolderEntries) {
    // jdk/lib/server has no folder entry of its own, so extraction must create it from the file's
    // path. jdk/legal has only a folder entry and no files.
    const std::string archive = make_archive(GetParam(), {
                                                             folder_entry("jdk/legal/"),
                                                             file_entry("jdk/lib/server/libjvm.so", "lib"),
                                                         });
    ASSERT_TRUE(extract_jdk_zip(archive, destination()));
    EXPECT_TRUE(fs::is_directory(destination() / "jdk" / "legal"));
    EXPECT_EQ(content(destination() / "jdk" / "lib" / "server" / "libjvm.so"), "lib");
}

TEST_P(JdkUnpackTest, FilesOfTheSameNameAreReplacedAndOthersStay) {
    fs::create_directories(destination() / "jdk");
    // The old text is longer than the new one. If the file were written over without being cut, it
    // would read "newuch longer old content" instead of "new".
    ASSERT_TRUE(host::write_file(destination() / "jdk" / "release", "a much longer old content"));
    // keep is not in the archive, so extraction must leave alone files that it does not name.
    ASSERT_TRUE(host::write_file(destination() / "jdk" / "keep", "mine"));
    ASSERT_TRUE(extract_jdk_zip(make_archive(GetParam(), {file_entry("jdk/release", "new")}), destination()));
    EXPECT_EQ(content(destination() / "jdk" / "release"), "new");
    EXPECT_EQ(content(destination() / "jdk" / "keep"), "mine");
}

TEST_P(JdkUnpackTest, ProgramsBecomeExecutable) {
    if (testing::on_windows()) GTEST_SKIP() << "Windows files have no execute bit";
    // Stored modes alone do not decide. bin/java must become executable despite its 0644, while
    // bin/nested/tool.txt, also 0644, must stay plain.
    const std::string archive = make_archive(GetParam(), {
                                                             file_entry("jdk/bin/java", "#!", 0644),
                                                             file_entry("jdk/lib/jspawnhelper", "#!", 0755),
                                                             file_entry("jdk/lib/libjvm.so", "lib", 0644),
                                                             file_entry("jdk/bin/nested/tool.txt", "t", 0644),
                                                         });
    // host::kLinux selects the rules under which execute bits are set.
    ASSERT_TRUE(extract_jdk_zip(archive, destination(), host::kLinux));
    EXPECT_TRUE(executable(destination() / "jdk" / "bin" / "java"));
    EXPECT_TRUE(executable(destination() / "jdk" / "lib" / "jspawnhelper"));
    EXPECT_FALSE(executable(destination() / "jdk" / "lib" / "libjvm.so"));
    EXPECT_FALSE(executable(destination() / "jdk" / "bin" / "nested" / "tool.txt"));

    // Under the Windows rules nothing has such a bit to set.
    testing::TempDir other;
    // The second folder keeps the Linux result above from making this check pass or fail.
    ASSERT_TRUE(extract_jdk_zip(archive, other.path(), host::kWindows));
    EXPECT_FALSE(executable(other / "jdk" / "bin" / "java"));
}

// No link is ever made. A zip link becomes a plain file holding its stored content (the target
// text); a tar link, whose target lives in its header, is skipped.
TEST_P(JdkUnpackTest, LinksAreNeitherMadeNorFollowed) {
    // zip is true for both zip formats; only tar_gz takes the other branch.
    const bool zip = GetParam() != ArchiveFormat::tar_gz;
    std::vector<testing::FixtureEntry> entries{
        file_entry("jdk/real", "real"),
        testing::symlink_entry("jdk/soft", "real"),
        testing::symlink_entry("jdk/up", "../../outside"),
    };
    // The hard link entry is added to the tar only.
    if (!zip) entries.push_back(testing::hardlink_entry("jdk/hard", "jdk/real"));
    ASSERT_TRUE(extract_jdk_zip(make_archive(GetParam(), entries), destination()));
    if (zip) {
        EXPECT_EQ(tree(dir_.path()), (std::set<std::string>{"java/", "java/jdk/", "java/jdk/real", "java/jdk/soft",
                                                            "java/jdk/up"}));
        EXPECT_EQ(content(destination() / "jdk" / "soft"), "real");
        EXPECT_EQ(content(destination() / "jdk" / "up"), "../../outside");
    } else {
        // In the tar, both links and the hard link are skipped, leaving only the real file.
        EXPECT_EQ(tree(dir_.path()), (std::set<std::string>{"java/", "java/jdk/", "java/jdk/real"}));
    }

    // A later entry below a link's name never goes through it: with the zip's plain file in the
    // way it cannot be written at all.
    const auto through = extract_jdk_zip(
        make_archive(GetParam(), {testing::symlink_entry("jdk2/escape", "../../outside"),
                                  file_entry("jdk2/escape/evil", "through the link?")}),
        destination());
    // With a zip, jdk2/escape is a plain file, so the folder jdk2/escape cannot be created and
    // extraction returns an error. With a tar, the link is skipped, the file is written under a
    // real folder jdk2/escape, and extraction succeeds.
    EXPECT_EQ(through.has_value(), !zip);
    // In either case nothing appears beside the destination, and no link remains at that name.
    EXPECT_FALSE(fs::exists(dir_.path() / "outside"));
    EXPECT_FALSE(fs::is_symlink(destination() / "jdk2" / "escape"));
}

// Every TEST_P above runs once for each of these three formats.
INSTANTIATE_TEST_SUITE_P(Formats, JdkUnpackTest,
                         ::testing::Values(ArchiveFormat::zip_stored, ArchiveFormat::zip_deflated,
                                           ArchiveFormat::tar_gz));

TEST(JdkUnpackFailureTest, FailuresAndWhatStays) {
    testing::TempDir dir;
    // The two bodies use distinct letters, so find(bad) below can only match the second entry's
    // bytes.
    const std::string good(3000, 'g');
    const std::string bad(3000, 'b');
    std::string bad_crc =
        make_archive(ArchiveFormat::zip_stored, {file_entry("jdk/first", good), file_entry("jdk/second", bad)});
    // zip_stored keeps content unchanged, so the text of bad appears as-is in the archive.
    // Changing its byte 100 breaks that entry's check, while the archive still opens.
    bad_crc[bad_crc.find(bad) + 100] = 'X';

    auto not_archive = extract_jdk_zip("not an archive at all", dir / "a");
    ASSERT_FALSE(not_archive);
    // Input that cannot be opened as an archive reports unzip_error with a non-empty message.
    EXPECT_EQ(not_archive.error().code, ErrorCode::unzip_error);
    EXPECT_FALSE(not_archive.error().message.empty());

    // The content of the second entry fails its check while it is written: the first stays.
    auto damaged = extract_jdk_zip(bad_crc, dir / "b");
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().code, ErrorCode::io_error);
    // A failure part-way through keeps what was already written, so the first entry stays whole.
    EXPECT_EQ(content(dir / "b" / "jdk" / "first"), good);

    // A plain file where a folder must go.
    fs::create_directories(dir / "c");
    // A plain file named jdk sits where the folder jdk must be created.
    ASSERT_TRUE(host::write_file(dir / "c" / "jdk", "in the way"));
    auto blocked = extract_jdk_zip(make_archive(ArchiveFormat::tar_gz, {file_entry("jdk/bin/java", "x")}), dir / "c");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().code, ErrorCode::io_error);
    // The message is compared with the text that system_error_text gives for this error, so the
    // test does not hard-code one platform's wording.
    EXPECT_EQ(blocked.error().message, testing::system_error_text(std::errc::not_a_directory, testing::kWinDirectory));
}

}  // namespace
}  // namespace hadrel
