#include "host/archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <utility>

namespace hadrel::host {
namespace {

ArchiveError error_of(struct archive* a) {
    const char* text = a ? archive_error_string(a) : nullptr;
    return ArchiveError{text ? text : "archive error"};
}

ArchiveEntry::Kind kind_of(struct archive_entry* entry) {
    if (archive_entry_hardlink(entry)) return ArchiveEntry::Kind::hardlink;
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            return ArchiveEntry::Kind::file;
        case AE_IFDIR:
            return ArchiveEntry::Kind::directory;
        case AE_IFLNK:
            return ArchiveEntry::Kind::symlink;
        default:
            return ArchiveEntry::Kind::other;
    }
}

template <class Match>
std::expected<std::optional<ArchiveFile>, ArchiveError> find_entry(std::string_view bytes, Match match) {
    auto reader = ArchiveReader::open(bytes);
    if (!reader) return std::unexpected(reader.error());
    for (std::size_t index = 0;; ++index) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(entry.error());
        if (!*entry) return std::nullopt;
        if (!match(index, **entry)) continue;
        auto content = reader->read_all();
        if (!content) return std::unexpected(content.error());
        return ArchiveFile{std::move(**entry), std::move(*content)};
    }
}

}  // namespace

std::expected<ArchiveReader, ArchiveError> ArchiveReader::open(std::string_view bytes) {
    struct archive* a = archive_read_new();
    if (!a) return std::unexpected(ArchiveError{"out of memory"});
    ArchiveReader reader(a);
    archive_read_support_format_zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    archive_read_support_filter_gzip(a);
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) return std::unexpected(reader.error());
    return reader;
}

ArchiveReader::ArchiveReader(ArchiveReader&& other) noexcept : archive_(std::exchange(other.archive_, nullptr)) {}

ArchiveReader& ArchiveReader::operator=(ArchiveReader&& other) noexcept {
    std::swap(archive_, other.archive_);
    return *this;
}

ArchiveReader::~ArchiveReader() {
    if (archive_) archive_read_free(archive_);
}

ArchiveError ArchiveReader::error() const {
    return error_of(archive_);
}

std::expected<std::optional<ArchiveEntry>, ArchiveError> ArchiveReader::next() {
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(archive_, &entry);
    if (r == ARCHIVE_EOF) return std::nullopt;
    // A warning (a name that does not convert, say) still gives the entry.
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return std::unexpected(error());
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name) name = archive_entry_pathname(entry);
    ArchiveEntry out;
    out.name = name ? name : "";
    out.kind = kind_of(entry);
    out.permissions = static_cast<std::uint32_t>(archive_entry_perm(entry));
    return out;
}

std::expected<std::size_t, ArchiveError> ArchiveReader::read(std::span<char> buffer) {
    const la_ssize_t n = archive_read_data(archive_, buffer.data(), buffer.size());
    // Warnings count as failures here: a zip entry whose CRC does not match is one.
    if (n < 0) return std::unexpected(error());
    return static_cast<std::size_t>(n);
}

std::expected<std::string, ArchiveError> ArchiveReader::read_all() {
    std::string out;
    char buffer[65536];
    for (;;) {
        auto n = read(buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return out;
        out.append(buffer, *n);
    }
}

std::expected<std::size_t, ArchiveError> count_archive_entries(std::string_view bytes) {
    auto reader = ArchiveReader::open(bytes);
    if (!reader) return std::unexpected(reader.error());
    std::size_t count = 0;
    for (;;) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(entry.error());
        if (!*entry) return count;
        ++count;
    }
}

std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes, std::size_t index) {
    return find_entry(bytes, [index](std::size_t at, const ArchiveEntry&) { return at == index; });
}

std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes,
                                                                           std::string_view name) {
    return find_entry(bytes, [name](std::size_t, const ArchiveEntry& entry) { return entry.name == name; });
}

}  // namespace hadrel::host
