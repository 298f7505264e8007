// extract_jdk_archive: a JDK archive into the java folder.

#include <fmt/format.h>

#include "host/archive.hpp"
#include "host/archive_file.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "java/java_installer.hpp"
#include "java/jdk_entry_path.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;

bool is_folder_entry(const host::ArchiveEntry& entry) {
    return entry.name.ends_with('/') || entry.name.ends_with('\\') || entry.kind == host::ArchiveEntry::Kind::directory;
}

// The launcher starts bin/java itself, and the JDK starts helpers of its own (lib/jspawnhelper),
// so these need the execute bit where files have one.
bool is_executable(const host::TargetPlatform& platform, const host::ArchiveEntry& entry,
                   const std::vector<std::string>& segments) {
    if (platform.os_name == host::kWindows.os_name) return false;
    const bool in_bin = segments.size() >= 2 && segments[segments.size() - 2] == "bin";
    return in_bin || (entry.permissions & 0111) != 0;
}

}  // namespace

Expected<void> extract_jdk_zip(std::string_view archive, const fs::path& destination,
                               const host::TargetPlatform& platform) {
    auto reader = host::ArchiveReader::open(archive);
    if (!reader) return std::unexpected(launcher_error_from_zip(reader.error()));
    return extract_jdk_archive(*reader, destination, platform);
}

Expected<void> extract_jdk_archive(host::ArchiveReader& reader, const fs::path& destination,
                                   const host::TargetPlatform& platform) {
    for (;;) {
        auto entry = reader.next();
        if (!entry) return std::unexpected(launcher_error_from_zip(entry.error()));
        if (!*entry) return {};
        const host::ArchiveEntry& e = **entry;
        // No link is ever made: one could point anywhere, and a later entry would write through it.
        // A zip link becomes a plain file holding its content; a tar link has none and is skipped.
        const bool zip_link = e.zip_link_content.has_value();
        if (!zip_link && (e.kind == host::ArchiveEntry::Kind::symlink || e.kind == host::ArchiveEntry::Kind::hardlink))
            continue;
        const auto segments = jdk_entry_segments(e.name);
        if (segments.empty()) continue;
        fs::path target = destination;
        for (const auto& segment : segments) target /= host::path_from_utf8(segment);
        if (is_folder_entry(e)) {
            if (auto made = host::create_dirs(target); !made) return made;
            continue;
        }
        if (auto made = host::create_dirs(target.parent_path()); !made) return made;
        auto written = zip_link ? host::write_file(target, *e.zip_link_content)
                                : host::copy_entry_to_file(reader, target, is_executable(platform, e, segments));
        if (!written) return written;
    }
}

}  // namespace hadrel
