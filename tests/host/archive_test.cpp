#include "host/archive.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.hpp"
#include "host/archive_file.hpp"
#include "host/file_io.hpp"
#include "support/archive_maker.hpp"
#include "support/system_error.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::host {
namespace {

using testing::ArchiveFormat;
using testing::file_entry;
using testing::folder_entry;
using testing::make_archive;

struct Seen {
    std::string name;
    ArchiveEntry::Kind kind;
    std::string content;
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.name << " (" << static_cast<int>(s.kind) << ") " << s.content;
}

// Every entry in order, or the first failure's text.
std::expected<std::vector<Seen>, std::string> walk(std::expected<ArchiveReader, ArchiveError> reader) {
    if (!reader) return std::unexpected(reader.error().text);
    std::vector<Seen> seen;
    for (;;) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(entry.error().text);
        if (!*entry) return seen;
        auto content = reader->read_all(kEntryInMemoryLimit);
        if (!content) return std::unexpected(content.error().text);
        seen.push_back({(*entry)->name, (*entry)->kind, *content});
    }
}

class ArchiveFormatsTest : public ::testing::TestWithParam<ArchiveFormat> {};

TEST_P(ArchiveFormatsTest, EntriesComeInArchiveOrderWithTheirKindAndContent) {
    const std::string bytes = make_archive(GetParam(), {
                                                           folder_entry("jdk/"),
                                                           file_entry("jdk/release", "JAVA_VERSION=\"21\"\n"),
                                                           file_entry("a file at the top", std::string(100000, 'x')),
                                                           file_entry("empty", ""),
                                                       });
    const auto seen = walk(ArchiveReader::open(bytes));
    ASSERT_TRUE(seen) << seen.error();
    const std::vector<Seen> expected{
        {"jdk/", ArchiveEntry::Kind::directory, ""},
        {"jdk/release", ArchiveEntry::Kind::file, "JAVA_VERSION=\"21\"\n"},
        {"a file at the top", ArchiveEntry::Kind::file, std::string(100000, 'x')},
        {"empty", ArchiveEntry::Kind::file, ""},
    };
    EXPECT_EQ(*seen, expected);
    EXPECT_EQ(count_archive_entries(bytes), 4u);
}

// The same archive streamed from a file: the same entries in the same order, nothing read whole.
TEST_P(ArchiveFormatsTest, AFileReadsAsTheSameBytesInMemory) {
    const testing::TempDir dir;
    const std::string bytes = make_archive(GetParam(), {
                                                           folder_entry("jdk/"),
                                                           file_entry("jdk/lib/modules", std::string(300000, 'm')),
                                                           file_entry("jdk/release", "JAVA_VERSION=\"21\"\n"),
                                                       });
    ASSERT_TRUE(write_file(dir.path() / "jdk.archive", bytes));
    auto file = FileReader::open(dir.path() / "jdk.archive");
    ASSERT_TRUE(file);
    const auto from_file = walk(ArchiveReader::open(std::move(*file)));
    ASSERT_TRUE(from_file) << from_file.error();
    EXPECT_EQ(*from_file, walk(ArchiveReader::open(bytes)).value());

    auto reader = open_archive_file(dir.path() / "jdk.archive");
    ASSERT_TRUE(reader);
    auto named = read_archive_entry(*reader, "jdk/release");
    ASSERT_TRUE(named && *named);
    EXPECT_EQ((*named)->content, "JAVA_VERSION=\"21\"\n");
}

TEST(ArchiveTest, ArchiveFilesThatCannotBeOpenedOrRead) {
    const testing::TempDir dir;
    ASSERT_TRUE(write_file(dir.path() / "plain.txt", "this is plain text, not an archive"));
    const auto plain = open_archive_file(dir.path() / "plain.txt");
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().code, ErrorCode::unzip_error);
    const auto folder = open_archive_file(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(),
              new_launcher_error(ErrorCode::io_error,
                                 testing::system_error_text(std::errc::is_a_directory, testing::kWinAccessDenied)));
    const auto missing = open_archive_file(dir.path() / "missing.zip");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::io_error);
}

TEST_P(ArchiveFormatsTest, EntriesByIndexAndByExactName) {
    const std::string bytes = make_archive(GetParam(), {
                                                           file_entry("install_profile.json", "{}"),
                                                           file_entry("data/client.lzma", "client"),
                                                           file_entry("Data/client.lzma", "other case"),
                                                       });
    auto second = read_archive_entry(bytes, 1);
    ASSERT_TRUE(second && *second);
    EXPECT_EQ((*second)->entry.name, "data/client.lzma");
    EXPECT_EQ((*second)->content, "client");
    auto beyond = read_archive_entry(bytes, 3);
    ASSERT_TRUE(beyond);
    EXPECT_FALSE(*beyond);

    auto named = read_archive_entry(bytes, "Data/client.lzma");
    ASSERT_TRUE(named && *named);
    EXPECT_EQ((*named)->content, "other case");
    for (const char* near_miss :
         {"install_profile.JSON", "/install_profile.json", "data/client", "data\\client.lzma"}) {
        auto missing = read_archive_entry(bytes, near_miss);
        ASSERT_TRUE(missing) << near_miss;
        EXPECT_FALSE(*missing) << near_miss;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveFormatsTest,
                         ::testing::Values(ArchiveFormat::zip_stored, ArchiveFormat::zip_deflated,
                                           ArchiveFormat::tar_gz));

TEST(ArchiveTest, TarLinksAreReportedAsLinks) {
    const std::string bytes = make_archive(ArchiveFormat::tar_gz, {
                                                                      file_entry("real", "content"),
                                                                      testing::symlink_entry("soft", "real"),
                                                                      testing::hardlink_entry("hard", "real"),
                                                                  });
    auto reader = ArchiveReader::open(bytes);
    ASSERT_TRUE(reader);
    std::vector<ArchiveEntry::Kind> kinds;
    while (auto entry = reader->next()) {
        if (!*entry) break;
        kinds.push_back((*entry)->kind);
    }
    EXPECT_EQ(kinds,
              (std::vector{ArchiveEntry::Kind::file, ArchiveEntry::Kind::symlink, ArchiveEntry::Kind::hardlink}));
}

TEST(ArchiveTest, ZipLinksHandOverTheirStoredContent) {
    const std::string bytes =
        make_archive(ArchiveFormat::zip_deflated, {testing::symlink_entry("legal/LICENSE", "../java.base/LICENSE")});
    auto reader = ArchiveReader::open(bytes);
    ASSERT_TRUE(reader);
    auto entry = reader->next();
    ASSERT_TRUE(entry && *entry);
    EXPECT_EQ((*entry)->kind, ArchiveEntry::Kind::symlink);
    EXPECT_EQ((*entry)->zip_link_content, "../java.base/LICENSE");
}

TEST(ArchiveTest, ZipOnlyReaderRefusesOtherFormats) {
    const std::string tar = make_archive(ArchiveFormat::tar_gz, {file_entry("version.json", "{}")});
    EXPECT_FALSE(ArchiveReader::open(tar, ArchiveKind::zip));
    auto named = read_archive_entry(tar, "version.json", ArchiveKind::zip);
    ASSERT_FALSE(named);
    EXPECT_FALSE(named.error().too_large);
    EXPECT_TRUE(ArchiveReader::open(make_archive(ArchiveFormat::zip_stored, {}), ArchiveKind::zip));
}

TEST(ArchiveTest, UnpackedLimitGrowsWithTheArchiveWithinBounds) {
    EXPECT_EQ(unpacked_limit(0), 64ull << 20);
    EXPECT_EQ(unpacked_limit(1'000'000), 100'000'000ull);
    EXPECT_EQ(unpacked_limit(200'000'000), 4ull << 30);
}

// A small zip whose entries unpack beyond the limit: reading stops there, nothing is held whole.
TEST(ArchiveTest, ContentBeyondTheLimitsFails) {
    const std::string big(kEntryInMemoryLimit + 1, '\0');
    const std::string bytes = make_archive(ArchiveFormat::zip_deflated,
                                           {file_entry("version.json", big), file_entry("a", big),
                                            file_entry("b", big), file_entry("c", big), file_entry("d", big)});
    ASSERT_LT(bytes.size(), 1u << 20);

    auto named = read_archive_entry(bytes, "version.json", ArchiveKind::zip);
    ASSERT_FALSE(named);
    EXPECT_TRUE(named.error().too_large);
    EXPECT_EQ(named.error().text, "Файл «version.json» в архиве больше 16 МБ");

    auto reader = ArchiveReader::open(bytes);
    ASSERT_TRUE(reader);
    std::uint64_t total = 0;
    std::string buffer(1 << 16, ' ');
    for (;;) {
        auto entry = reader->next();
        ASSERT_TRUE(entry);
        ASSERT_TRUE(*entry) << "the whole archive was read";
        auto n = reader->read(buffer);
        while (n && *n > 0) {
            total += *n;
            n = reader->read(buffer);
        }
        if (!n) {
            EXPECT_TRUE(n.error().too_large);
            EXPECT_EQ(n.error().text, "Архив распаковывается больше чем в 64 МБ: распаковка остановлена");
            break;
        }
    }
    EXPECT_LE(total, 64ull << 20);
}

TEST(ArchiveTest, NotAnArchiveFailsWithTheReadersTextAsUnzipError) {
    for (const std::string& bytes : {std::string("this is plain text, not an archive"), std::string()}) {
        auto reader = ArchiveReader::open(bytes);
        ASSERT_FALSE(reader);
        EXPECT_FALSE(reader.error().text.empty());
        const LauncherError e = launcher_error_from_zip(reader.error());
        EXPECT_EQ(e.code, ErrorCode::unzip_error);
        EXPECT_EQ(e.message, reader.error().text);
    }
}

// Overwrites the 16-bit compression method of every local and central header of a zip.
std::string with_method(std::string zip, std::uint16_t method) {
    for (std::size_t at = 0; (at = zip.find("PK\x03\x04", at)) != std::string::npos; at += 4) {
        zip[at + 8] = static_cast<char>(method & 0xff);
        zip[at + 9] = static_cast<char>(method >> 8);
    }
    for (std::size_t at = 0; (at = zip.find("PK\x01\x02", at)) != std::string::npos; at += 4) {
        zip[at + 10] = static_cast<char>(method & 0xff);
        zip[at + 11] = static_cast<char>(method >> 8);
    }
    return zip;
}

TEST(ArchiveTest, DamagedArchivesFailWithTheReadersText) {
    const std::string content(5000, 'k');
    const std::string stored = make_archive(ArchiveFormat::zip_stored, {file_entry("k.bin", content)});
    const std::string tar = make_archive(ArchiveFormat::tar_gz, {file_entry("k.bin", content)});

    std::string bad_crc = stored;
    bad_crc[bad_crc.find(content) + 10] = 'X';

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"zip with a wrong CRC", bad_crc},
        {"zip with an unknown compression method", with_method(stored, 97)},
        {"zip cut in half", stored.substr(0, stored.size() / 2)},
        {"tar.gz cut in half", tar.substr(0, tar.size() / 2)},
    };
    const testing::TempDir dir;
    for (const auto& c : cases) {
        const auto seen = walk(ArchiveReader::open(c.bytes));
        ASSERT_FALSE(seen) << c.what;
        EXPECT_FALSE(seen.error().empty()) << c.what;
        // The same from a file.
        ASSERT_TRUE(write_file(dir.path() / "damaged", c.bytes));
        auto file = FileReader::open(dir.path() / "damaged");
        ASSERT_TRUE(file);
        const auto from_file = walk(ArchiveReader::open(std::move(*file)));
        ASSERT_FALSE(from_file) << c.what;
        EXPECT_FALSE(from_file.error().empty()) << c.what;
    }
}

}  // namespace
}  // namespace hadrel::host
