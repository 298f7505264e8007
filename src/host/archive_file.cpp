#include "host/archive_file.hpp"

#include "host/file_writer.hpp"

namespace hadrel::host {

Expected<ArchiveReader> open_archive_file(const std::filesystem::path& path, ArchiveKind kind) {
    auto file = FileReader::open(path);
    if (!file) return std::unexpected(file.error());
    auto reader = ArchiveReader::open(std::move(*file), kind);
    if (!reader) return std::unexpected(launcher_error_from_zip(reader.error()));
    return std::move(*reader);
}

Expected<void> copy_entry_to_file(ArchiveReader& reader, const std::filesystem::path& target, bool executable) {
    auto file = FileWriter::create(target, executable);
    if (!file) return std::unexpected(file.error());
    char buffer[65536];
    for (;;) {
        auto n = reader.read(buffer);
        if (!n && n.error().too_large) return std::unexpected(launcher_error_from_zip(n.error()));
        if (!n) return std::unexpected(new_launcher_error(ErrorCode::io_error, n.error().text));
        if (*n == 0) break;
        if (auto written = file->write(std::string_view(buffer, *n)); !written) return written;
    }
    return file->close();
}

}  // namespace hadrel::host
