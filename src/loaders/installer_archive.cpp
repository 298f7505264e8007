/*
 * Walks an installer jar's zip entries one at a time, once to collect file names and once to write
 * out the wanted entries. Directories and other non-file entries are skipped both times, and the
 * first open, read or write error ends the walk.
 */
#include "loaders/installer_archive.hpp"

#include "host/archive.hpp"
#include "host/file_io.hpp"

namespace hadrel {
namespace {

// The most one entry may hold: an installer embeds jars of a few megabytes.
constexpr std::uint64_t kInstallerEntryLimit = 512ull << 20;

}  // namespace

Expected<std::set<std::string>> installer_entry_names(std::string_view installer) {
    auto reader = host::ArchiveReader::open(installer, host::ArchiveKind::zip);
    if (!reader) return std::unexpected(launcher_error_from_zip(reader.error()));
    std::set<std::string> names;
    for (;;) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(launcher_error_from_zip(entry.error()));
        if (!*entry) return names;
        if ((*entry)->kind == host::ArchiveEntry::Kind::file) names.insert((*entry)->name);
    }
}

Expected<void> extract_installer_entries(std::string_view installer,
                                         const std::map<std::string, std::filesystem::path>& wanted) {
    // With nothing wanted, the archive is not even opened.
    if (wanted.empty()) return {};
    auto reader = host::ArchiveReader::open(installer, host::ArchiveKind::zip);
    if (!reader) return std::unexpected(launcher_error_from_zip(reader.error()));
    for (;;) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(launcher_error_from_zip(entry.error()));
        // An empty entry marks the archive's end, so wanted names that were never met are simply
        // not written.
        if (!*entry) return {};
        if ((*entry)->kind != host::ArchiveEntry::Kind::file) continue;
        const auto target = wanted.find((*entry)->name);
        if (target == wanted.end()) continue;
        // Only entries named in `wanted` are read into memory, each up to the per-entry limit.
        auto content = reader->read_all(kInstallerEntryLimit);
        if (!content) return std::unexpected(launcher_error_from_zip(content.error()));
        if (auto made = host::create_dirs(target->second.parent_path()); !made) return made;
        if (auto written = host::write_file_atomic(target->second, *content); !written) return written;
    }
}

}  // namespace hadrel
