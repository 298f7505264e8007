#pragma once
// Builds zip and tar.gz archives in memory at test time (libarchive's writer), so fixtures hold
// exactly the names, kinds and modes a test asks for, evil names included.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace hadrel::testing {

struct FixtureEntry {
    enum class Kind { file, directory, symlink, hardlink };
    std::string name;
    std::string content;  // a link's target for links
    Kind kind = Kind::file;
    std::uint32_t mode = 0644;
};

inline FixtureEntry file_entry(std::string name, std::string content, std::uint32_t mode = 0644) {
    return {std::move(name), std::move(content), FixtureEntry::Kind::file, mode};
}
inline FixtureEntry folder_entry(std::string name) {
    return {std::move(name), "", FixtureEntry::Kind::directory, 0755};
}
inline FixtureEntry symlink_entry(std::string name, std::string target) {
    return {std::move(name), std::move(target), FixtureEntry::Kind::symlink, 0777};
}
// Tar only: a zip has no hard links.
inline FixtureEntry hardlink_entry(std::string name, std::string target) {
    return {std::move(name), std::move(target), FixtureEntry::Kind::hardlink, 0644};
}

enum class ArchiveFormat { zip_stored, zip_deflated, tar_gz };

namespace detail {

inline la_ssize_t append_to(struct archive*, void* out, const void* data, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

inline void add_entry(struct archive* a, const FixtureEntry& e) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
        case FixtureEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
            break;
        case FixtureEntry::Kind::directory:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case FixtureEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.content.c_str());
            break;
        case FixtureEntry::Kind::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.content.c_str());
            break;
    }
    EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name << ": " << archive_error_string(a);
    if (e.kind == FixtureEntry::Kind::file && !e.content.empty()) {
        EXPECT_EQ(archive_write_data(a, e.content.data(), e.content.size()), static_cast<la_ssize_t>(e.content.size()))
            << e.name;
    }
    archive_entry_free(entry);
}

}  // namespace detail

inline std::string make_archive(ArchiveFormat format, const std::vector<FixtureEntry>& entries) {
    std::string out;
    struct archive* a = archive_write_new();
    if (format == ArchiveFormat::tar_gz) {
        archive_write_set_format_gnutar(a);
        archive_write_add_filter_gzip(a);
    } else {
        archive_write_set_format_zip(a);
        archive_write_set_format_option(a, "zip", "compression",
                                        format == ArchiveFormat::zip_stored ? "store" : "deflate");
    }
    archive_write_set_bytes_in_last_block(a, 1);  // no padding after the archive's end
    EXPECT_EQ(archive_write_open(a, &out, nullptr, &detail::append_to, nullptr), ARCHIVE_OK);
    for (const auto& e : entries) detail::add_entry(a, e);
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
    return out;
}

// A deflated zip whose entries hold only zero bytes, each of the given size, written in pieces so
// that an entry of hundreds of megabytes never sits in memory: the archive stays small.
struct ZeroEntry {
    std::string name;
    std::uint64_t size;
};
inline std::string make_zip_of_zeros(const std::vector<ZeroEntry>& entries) {
    std::string out;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_format_option(a, "zip", "compression", "deflate");
    archive_write_set_bytes_in_last_block(a, 1);
    EXPECT_EQ(archive_write_open(a, &out, nullptr, &detail::append_to, nullptr), ARCHIVE_OK);
    const std::string zeros(1 << 20, '\0');
    for (const auto& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.size));
        EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name;
        for (std::uint64_t left = e.size; left > 0;) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
            EXPECT_EQ(archive_write_data(a, zeros.data(), piece), static_cast<la_ssize_t>(piece));
            left -= piece;
        }
        archive_entry_free(entry);
    }
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
    return out;
}

}  // namespace hadrel::testing
