#pragma once
// Builds zip and tar.gz archives in memory at test time (libarchive's writer), so fixtures hold
// exactly the names, kinds and modes a test asks for, evil names included.

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>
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

// An entry of a zip of zeros (make_zip_of_zeros): its name and how many zero bytes it holds.
struct ZeroEntry {
    std::string name;
    std::uint64_t size;
};
namespace detail {

inline void put_le(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The deflate stream of `size` zero bytes, made without compressing them all: one MiB of zeros
// compressed with a full flush (which forgets everything before it) gives the same bytes every
// time, so the stream is those bytes repeated, a shorter last piece, and an empty final block.
inline std::string deflate_zeros(std::uint64_t size) {
    constexpr std::size_t kPiece = 1 << 20;
    const std::string zeros(kPiece, '\0');
    const auto compress = [&](std::size_t length, int flush, z_stream& z) {
        std::string out(compressBound(static_cast<uLong>(length)) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(length);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string stream;
    if (size >= kPiece) {
        const std::string piece = compress(kPiece, Z_FULL_FLUSH, z);
        for (std::uint64_t n = size / kPiece; n > 0; --n) stream += piece;
    }
    stream += compress(static_cast<std::size_t>(size % kPiece), Z_FULL_FLUSH, z);
    stream += compress(0, Z_FINISH, z);
    deflateEnd(&z);
    return stream;
}

inline std::uint32_t crc32_of_zeros(std::uint64_t size) {
    const std::string zeros(1 << 20, '\0');
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t left = size; left > 0;) {
        const auto piece = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), piece);
        left -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace detail

// A zip whose deflated entries hold only zero bytes (each below 4 GiB), written field by field so
// that no entry of hundreds of megabytes is ever compressed or held whole: the archive stays small
// and is made in a moment even on a busy machine.
inline std::string make_zip_of_zeros(const std::vector<ZeroEntry>& entries) {
    std::string out;
    std::string directory;
    for (const auto& e : entries) {
        const std::string data = detail::deflate_zeros(e.size);
        const std::uint32_t crc = detail::crc32_of_zeros(e.size);
        const std::uint64_t offset = out.size();
        // Local header: signature, version 2.0, no flags, deflate, no time, CRC, sizes, name.
        detail::put_le(out, 0x04034b50, 4);
        detail::put_le(out, 20, 2);
        detail::put_le(out, 0, 2);
        detail::put_le(out, 8, 2);
        detail::put_le(out, 0, 4);
        detail::put_le(out, crc, 4);
        detail::put_le(out, data.size(), 4);
        detail::put_le(out, e.size, 4);
        detail::put_le(out, e.name.size(), 2);
        detail::put_le(out, 0, 2);
        out += e.name;
        out += data;
        // Its central directory record, made by Unix (for the mode in the external attributes).
        detail::put_le(directory, 0x02014b50, 4);
        detail::put_le(directory, 0x0314, 2);
        detail::put_le(directory, 20, 2);
        detail::put_le(directory, 0, 2);
        detail::put_le(directory, 8, 2);
        detail::put_le(directory, 0, 4);
        detail::put_le(directory, crc, 4);
        detail::put_le(directory, data.size(), 4);
        detail::put_le(directory, e.size, 4);
        detail::put_le(directory, e.name.size(), 2);
        detail::put_le(directory, 0, 2);
        detail::put_le(directory, 0, 2);
        detail::put_le(directory, 0, 2);
        detail::put_le(directory, 0, 2);
        detail::put_le(directory, std::uint64_t{0100644} << 16, 4);
        detail::put_le(directory, offset, 4);
        directory += e.name;
    }
    const std::uint64_t directory_offset = out.size();
    out += directory;
    detail::put_le(out, 0x06054b50, 4);
    detail::put_le(out, 0, 2);
    detail::put_le(out, 0, 2);
    detail::put_le(out, entries.size(), 2);
    detail::put_le(out, entries.size(), 2);
    detail::put_le(out, directory.size(), 4);
    detail::put_le(out, directory_offset, 4);
    detail::put_le(out, 0, 2);
    return out;
}

}  // namespace hadrel::testing
