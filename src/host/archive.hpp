#pragma once
// Archives held in memory, read entry by entry: zip (natives jars, loader installers, the Windows
// JDK) and tar, plain or gzip-compressed (the Linux JDK). Failures carry the reader's own text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/archive_error.hpp"

struct archive;

namespace hadrel::host {

struct ArchiveEntry {
    enum class Kind { file, directory, symlink, hardlink, other };

    std::string name;  // as the archive names it, decoded to UTF-8 where the reader can
    Kind kind = Kind::file;
    std::uint32_t permissions = 0;  // the stored permission bits (0777 and the like), 0 when none
};

// One pass over an archive: next() steps to each entry in the order the archive holds them (for a
// zip, that of its central directory), read() gives the content of the entry last stepped to.
class ArchiveReader {
public:
    // The bytes must outlive the reader.
    static std::expected<ArchiveReader, ArchiveError> open(std::string_view bytes);

    ArchiveReader(ArchiveReader&& other) noexcept;
    ArchiveReader& operator=(ArchiveReader&& other) noexcept;
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    ~ArchiveReader();

    // The next entry; none after the last one.
    std::expected<std::optional<ArchiveEntry>, ArchiveError> next();
    // Up to buffer.size() bytes of the current entry's content; 0 at its end. The reader's own
    // checks (a zip entry's CRC, an unsupported method) fail here.
    std::expected<std::size_t, ArchiveError> read(std::span<char> buffer);
    std::expected<std::string, ArchiveError> read_all();

private:
    explicit ArchiveReader(struct archive* a) : archive_(a) {}
    ArchiveError error() const;

    struct archive* archive_;
};

// The number of entries.
std::expected<std::size_t, ArchiveError> count_archive_entries(std::string_view bytes);
// The entry at a position (from 0) or with exactly this name, and its content; none when the
// archive has no such entry.
struct ArchiveFile {
    ArchiveEntry entry;
    std::string content;
};
std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes, std::size_t index);
std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes,
                                                                           std::string_view name);

}  // namespace hadrel::host
