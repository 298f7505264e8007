/*
 * Unpacks natives archives flat into one folder and creates the subfolders of it that JVM -D
 * arguments name. extract_natives walks each archive entry by entry and writes each file under its
 * last plain name component. native_subfolders reads the already substituted JVM arguments and
 * keeps the values that lie textually below the natives folder.
 */
#include "launch/natives.hpp"

#include <unordered_set>

#include "host/archive.hpp"
#include "host/archive_file.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "util/safe_path.hpp"

namespace hadrel {

std::optional<std::string> native_file_name(std::string_view entry_name) {
    // A trailing separator marks a folder entry; both separators are tested because entry names
    // may use either.
    if (entry_name.empty() || entry_name.back() == '/' || entry_name.back() == '\\') return std::nullopt;
    return last_plain_component(entry_name);
}

namespace {

Expected<void> extract_archive(const std::filesystem::path& archive_path, const std::filesystem::path& natives_dir) {
    auto reader = host::open_archive_file(archive_path, host::ArchiveKind::zip);
    if (!reader) return std::unexpected(reader.error());
    for (;;) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(launcher_error_from_zip(entry.error()));
        if (!*entry) return {};
        // Archive folders are not recreated. Files with the same last name in different folders
        // overwrite one another, and the later entry wins.
        if ((*entry)->kind == host::ArchiveEntry::Kind::directory) continue;
        const auto name = native_file_name((*entry)->name);
        // An entry whose name is not a plain file name is skipped rather than failing the archive.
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

std::vector<std::filesystem::path> native_subfolders(std::span<const std::string> jvm_args,
                                                     const std::filesystem::path& natives_dir) {
    // The arguments hold the natives folder as the launch variables wrote it.
    const std::string base = host::path_to_utf8_lossy(natives_dir);
    std::vector<std::filesystem::path> out;
    std::unordered_set<std::string> seen;
    for (const std::string& arg : jvm_args) {
        if (!arg.starts_with("-D")) continue;
        // The split is at the first '=', so the value may itself hold '='.
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos) continue;
        const auto below = relative_below(base, std::string_view(arg).substr(equals + 1));
        if (!below) continue;
        auto folder = join_safe_relative(natives_dir, *below);
        // Duplicates are found by the joined path's text. Two arguments naming "<natives>/java"
        // give that folder once, at its first position.
        if (folder && seen.insert(host::path_to_utf8_lossy(*folder)).second) out.push_back(std::move(*folder));
    }
    return out;
}

Expected<void> create_native_subfolders(std::span<const std::string> jvm_args,
                                        const std::filesystem::path& natives_dir) {
    for (const auto& folder : native_subfolders(jvm_args, natives_dir))
        if (auto made = host::create_dirs(folder); !made) return made;
    return {};
}

}  // namespace hadrel
