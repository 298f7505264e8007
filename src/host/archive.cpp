#include "host/archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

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

std::uint64_t mebibytes(std::uint64_t bytes) { return bytes >> 20; }

template <class Match>
std::expected<std::optional<ArchiveFile>, ArchiveError> find_entry(ArchiveReader& reader, Match match) {
    for (std::size_t index = 0;; ++index) {
        auto entry = reader.next();
        if (!entry) return std::unexpected(entry.error());
        if (!*entry) return std::nullopt;
        if (!match(index, **entry)) continue;
        auto content = reader.read_all(kEntryInMemoryLimit);
        if (!content && content.error().too_large)
            return std::unexpected(ArchiveError{fmt::format("Файл «{}» в архиве больше {} МБ", (*entry)->name,
                                                            mebibytes(kEntryInMemoryLimit)),
                                                true});
        if (!content) return std::unexpected(content.error());
        return ArchiveFile{std::move(**entry), std::move(*content)};
    }
}

template <class Match>
std::expected<std::optional<ArchiveFile>, ArchiveError> find_entry(std::string_view bytes, ArchiveKind kind,
                                                                   Match match) {
    auto reader = ArchiveReader::open(bytes, kind);
    if (!reader) return std::unexpected(reader.error());
    return find_entry(*reader, match);
}

}  // namespace

// The file behind a reader, and the piece of it libarchive works on.
struct ArchiveReader::FileSource {
    explicit FileSource(FileReader f) : file(std::move(f)) {}
    FileReader file;
    std::array<char, 64 * 1024> buffer{};

    static la_ssize_t read(struct archive* a, void* self, const void** out) {
        auto* source = static_cast<FileSource*>(self);
        auto n = source->file.read(source->buffer);
        if (!n) return failed(a, n.error());
        *out = source->buffer.data();
        return static_cast<la_ssize_t>(*n);
    }
    static la_int64_t seek(struct archive* a, void* self, la_int64_t offset, int whence) {
        const auto from = whence == SEEK_SET   ? FileReader::SeekFrom::start
                          : whence == SEEK_CUR ? FileReader::SeekFrom::current
                                               : FileReader::SeekFrom::end;
        auto at = static_cast<FileSource*>(self)->file.seek(offset, from);
        if (!at) return failed(a, at.error());
        return static_cast<la_int64_t>(*at);
    }
    static la_int64_t skip(struct archive* a, void* self, la_int64_t request) {
        auto at = static_cast<FileSource*>(self)->file.seek(request, FileReader::SeekFrom::current);
        if (!at) return failed(a, at.error());
        return request;
    }
    static int failed(struct archive* a, const LauncherError& e) {
        archive_set_error(a, EIO, "%s", e.message.c_str());
        return ARCHIVE_FATAL;
    }
};

std::uint64_t unpacked_limit(std::size_t archive_size) {
    constexpr std::uint64_t floor = 64ull << 20, ceiling = 4ull << 30;
    return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(archive_size) * 100, floor, ceiling);
}

ArchiveReader::ArchiveReader(struct archive* a, std::uint64_t limit) : archive_(a), limit_(limit) {}

void ArchiveReader::add_formats(struct archive* a, ArchiveKind kind) {
    archive_read_support_format_zip(a);
    if (kind == ArchiveKind::zip_or_tar) {
        archive_read_support_format_tar(a);
        archive_read_support_format_gnutar(a);
        archive_read_support_filter_gzip(a);
    }
}

std::expected<ArchiveReader, ArchiveError> ArchiveReader::open(std::string_view bytes, ArchiveKind kind) {
    struct archive* a = archive_read_new();
    if (!a) return std::unexpected(ArchiveError{"out of memory"});
    ArchiveReader reader(a, unpacked_limit(bytes.size()));
    add_formats(a, kind);
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) return std::unexpected(reader.error());
    return reader;
}

std::expected<ArchiveReader, ArchiveError> ArchiveReader::open(FileReader file, ArchiveKind kind) {
    const auto size = file.seek(0, FileReader::SeekFrom::end);
    if (!size) return std::unexpected(ArchiveError{size.error().message});
    if (auto start = file.seek(0, FileReader::SeekFrom::start); !start)
        return std::unexpected(ArchiveError{start.error().message});
    struct archive* a = archive_read_new();
    if (!a) return std::unexpected(ArchiveError{"out of memory"});
    ArchiveReader reader(a, unpacked_limit(static_cast<std::size_t>(*size)));
    reader.source_ = std::make_unique<FileSource>(std::move(file));
    add_formats(a, kind);
    const bool ok = archive_read_set_read_callback(a, &FileSource::read) == ARCHIVE_OK &&
                    archive_read_set_seek_callback(a, &FileSource::seek) == ARCHIVE_OK &&
                    archive_read_set_skip_callback(a, &FileSource::skip) == ARCHIVE_OK &&
                    archive_read_set_callback_data(a, reader.source_.get()) == ARCHIVE_OK &&
                    archive_read_open1(a) == ARCHIVE_OK;
    if (!ok) return std::unexpected(reader.error());
    return reader;
}

ArchiveReader::ArchiveReader(ArchiveReader&& other) noexcept
    : source_(std::move(other.source_)),
      archive_(std::exchange(other.archive_, nullptr)),
      limit_(other.limit_),
      unpacked_(other.unpacked_) {}

ArchiveReader& ArchiveReader::operator=(ArchiveReader&& other) noexcept {
    std::swap(source_, other.source_);
    std::swap(archive_, other.archive_);
    std::swap(limit_, other.limit_);
    std::swap(unpacked_, other.unpacked_);
    return *this;
}

ArchiveReader::~ArchiveReader() {
    // The archive first: closing it may still reach its file.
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
    if (out.kind == ArchiveEntry::Kind::symlink && (archive_format(archive_) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP) {
        const char* target = archive_entry_symlink_utf8(entry);
        if (!target) target = archive_entry_symlink(entry);
        out.zip_link_content = target ? target : "";
    }
    return out;
}

std::expected<std::size_t, ArchiveError> ArchiveReader::read(std::span<char> buffer) {
    const la_ssize_t n = archive_read_data(archive_, buffer.data(), buffer.size());
    // Warnings count as failures here: a zip entry whose CRC does not match is one.
    if (n < 0) return std::unexpected(error());
    unpacked_ += static_cast<std::uint64_t>(n);
    if (unpacked_ > limit_)
        return std::unexpected(ArchiveError{
            fmt::format("Архив распаковывается больше чем в {} МБ: распаковка остановлена", mebibytes(limit_)), true});
    return static_cast<std::size_t>(n);
}

std::expected<std::string, ArchiveError> ArchiveReader::read_all(std::uint64_t max_size) {
    std::string out;
    char buffer[65536];
    for (;;) {
        auto n = read(buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return out;
        if (out.size() + *n > max_size) return std::unexpected(ArchiveError{"entry too large", true});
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

std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes, std::size_t index,
                                                                           ArchiveKind kind) {
    return find_entry(bytes, kind, [index](std::size_t at, const ArchiveEntry&) { return at == index; });
}

std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(std::string_view bytes,
                                                                           std::string_view name, ArchiveKind kind) {
    return find_entry(bytes, kind, [name](std::size_t, const ArchiveEntry& entry) { return entry.name == name; });
}

std::expected<std::optional<ArchiveFile>, ArchiveError> read_archive_entry(ArchiveReader& reader,
                                                                           std::string_view name) {
    return find_entry(reader, [name](std::size_t, const ArchiveEntry& entry) { return entry.name == name; });
}

}  // namespace hadrel::host
