#pragma once
// Archives read entry by entry, from memory or streamed from a file (never held whole): zip
// (natives jars, loader installers, the Windows JDK) and tar, plain or gzip-compressed (the Linux
// JDK). Failures carry the reader's own text.
// What one archive unpacks to is bounded (unpacked_limit), so a small archive that would unpack to
// gigabytes fails instead of filling the disk.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/archive_error.hpp"
#include "host/file_reader.hpp"

struct archive;

namespace hadrel::host {

// Which formats an archive may have: zip alone, or zip and tar (plain or gzip-compressed).
enum class ArchiveKind { zip, zip_or_tar };

// The most one archive of this size may unpack to: 100 times its size, at least 64 MiB and at most
// 4 GiB.
std::uint64_t unpacked_limit(std::size_t archive_size);

struct ArchiveEntry {
    enum class Kind { file, directory, symlink, hardlink, other };

    std::string name;  // as the archive names it, decoded to UTF-8 where the reader can
    Kind kind = Kind::file;
    std::uint32_t permissions = 0;  // the stored permission bits (0777 and the like), 0 when none
    // A zip symbolic link stores its target as the entry's content; the reader hands it over here
    // (and read() then gives nothing). Tar links keep their target in the header: none.
    std::optional<std::string> zip_link_content;
};

// One pass over an archive: next() steps to each entry in the order the archive holds them (for a
// zip, that of its central directory), read() gives the content of the entry last stepped to.
class ArchiveReader {
public:
    // The bytes must outlive the reader. Another format than `kind` allows fails here with the
    // reader's text.
    static std::expected<ArchiveReader, ArchiveError> open(std::string_view bytes,
                                                           ArchiveKind kind = ArchiveKind::zip_or_tar);
    // The archive in the file, read piece by piece as the entries are (a zip's central directory
    // is found by seeking). A failure to read the file shows as the reader's failure.
    static std::expected<ArchiveReader, ArchiveError> open(FileReader file, ArchiveKind kind = ArchiveKind::zip_or_tar);

    ArchiveReader(ArchiveReader&& other) noexcept;
    ArchiveReader& operator=(ArchiveReader&& other) noexcept;
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    ~ArchiveReader();

    // The next entry; none after the last one.
    std::expected<std::optional<ArchiveEntry>, ArchiveError> next();
    // Up to buffer.size() bytes of the current entry's content; 0 at its end. The reader's own
    // checks (a zip entry's CRC, an unsupported method) fail here, and so does content beyond the
    // archive's unpacked limit (too_large).
    std::expected<std::size_t, ArchiveError> read(std::span<char> buffer);
    // The current entry's content whole; more than max_size bytes fail (too_large).
    std::expected<std::string, ArchiveError> read_all(std::uint64_t max_size);

    struct FileSource;

private:
    ArchiveReader(struct archive* a, std::uint64_t limit);
    ArchiveError error() const;
    static void add_formats(struct archive* a, ArchiveKind kind);

    std::unique_ptr<FileSource> source_;  // the file an archive is read from; none in memory
    struct archive* archive_;
    std::uint64_t limit_;         // what the whole archive may unpack to
    std::uint64_t unpacked_ = 0;  // what it unpacked to so far
};

// What an entry read whole into memory may hold at most: 16 MiB.
inline constexpr std::uint64_t kEntryInMemoryLimit = 16ull << 20;

// The number of entries.
std::expected<std::size_t, ArchiveError> count_archive_entries(std::string_view bytes);
// The entry at a position (from 0) or with exactly this name, and its content (at most
// kEntryInMemoryLimit bytes); none when the archive has no such entry.
struct ArchiveFile {
    ArchiveEntry entry;
    std::string content;
};
std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes, std::size_t index,
                                                                           ArchiveKind kind = ArchiveKind::zip_or_tar);
std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes,
                                                                           std::string_view name,
                                                                           ArchiveKind kind = ArchiveKind::zip_or_tar);
// The same from an archive opened by the caller (a file), from its current position.
std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(ArchiveReader& reader,
                                                                           std::string_view name);

}  // namespace hadrel::host
