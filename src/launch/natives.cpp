#include "launch/natives.hpp"

#include "host/archive.hpp"
#include "host/archive_file.hpp"
#include "host/file_io.hpp"
#include "util/safe_path.hpp"

namespace hadrel {

std::optional<std::string> native_file_name(std::string_view entry_name) {
    if (entry_name.empty() || entry_name.back() == '/' || entry_name.back() == '\\') return std::nullopt;
    const WindowsPath parsed = parse_windows_path(entry_name);
    if (parsed.components.empty()) return std::nullopt;
    const std::string& last = parsed.components.back();
    if (last == "..") return std::nullopt;
    return last;
}

namespace {

Expected<void> extract_archive(const std::filesystem::path& archive_path, const std::filesystem::path& natives_dir) {
    auto reader = host::open_archive_file(archive_path, host::ArchiveKind::zip);
    if (!reader) return std::unexpected(reader.error());
    for (;;) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(launcher_error_from_zip(entry.error()));
        if (!*entry) return {};
        if ((*entry)->kind == host::ArchiveEntry::Kind::directory) continue;
        const auto name = native_file_name((*entry)->name);
        if (!name) continue;
        // A damaged entry shows only while its content is read: that is a failed copy.
        if (auto written = host::copy_entry_to_file(*reader, natives_dir / *name); !written) return written;
    }
}

}  // namespace

Expected<void> extract_natives(std::span<const std::filesystem::path> archives,
                               const std::filesystem::path& natives_dir) {
    for (const auto& archive : archives)
        if (auto done = extract_archive(archive, natives_dir); !done) return done;
    return {};
}

}  // namespace hadrel
