#include "java/jdk_staging.hpp"

#include <system_error>

#include "host/archive_file.hpp"
#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "java/java_installer.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool is_jdk_staging_folder(const fs::path& entry) {
    return entry.filename() == fs::path(kJdkStagingFolder);
}

Expected<std::vector<fs::path>> unpack_jdk_into_place(const fs::path& archive, const fs::path& java_dir,
                                                       const host::TargetPlatform& platform) {
    auto reader = host::open_archive_file(archive);
    if (!reader) return std::unexpected(reader.error());
    const fs::path staging = java_dir / kJdkStagingFolder;
    if (auto removed = host::remove_tree(staging); !removed) return std::unexpected(removed.error());
    if (auto made = host::create_dirs(staging); !made) return std::unexpected(made.error());
    if (auto unpacked = extract_jdk_archive(*reader, staging, platform); !unpacked) {
        (void)host::remove_tree(staging);  // the part written so far: a full disk is freed again
        return std::unexpected(unpacked.error());
    }

    // The listing first: entries are moved out of the folder it lists.
    const auto listing = host::list_folder(staging);
    if (!listing || listing->error) {
        const LauncherError failure = listing ? launcher_error_from_io(*listing->error) : listing.error();
        (void)host::remove_tree(staging);
        return std::unexpected(failure);
    }
    std::vector<fs::path> placed;
    for (const auto& listed : listing->entries) {
        const fs::path& entry = listed.path();
        const fs::path target = java_dir / entry.filename();
        // An earlier JDK of the same name gives way to the whole new one.
        Expected<void> moved = host::remove_tree(target);
        if (moved) moved = host::move_durably(entry, target);
        if (!moved) {
            (void)host::remove_tree(staging);
            return std::unexpected(moved.error());
        }
        placed.push_back(target);
    }
    std::error_code ec;
    fs::remove(staging, ec);  // empty by now; one left behind is removed at the next unpack
    return placed;
}

std::optional<JavaCandidate> probe_jdk_folder(const fs::path& folder, std::uint32_t required_major,
                                              const host::TargetPlatform& platform,
                                              std::chrono::milliseconds probe_limit) {
    const fs::path executable = folder / "bin" / platform.java_executable;
    std::error_code unreadable;
    if (!fs::exists(executable, unreadable)) return std::nullopt;
    auto found = probe_java(executable, probe_limit);
    if (found && found->major >= required_major) return found;
    return std::nullopt;
}

std::optional<JavaCandidate> find_unpacked_java(const std::vector<fs::path>& folders,
                                                const host::TargetPlatform& platform,
                                                std::chrono::milliseconds probe_limit) {
    for (const fs::path& folder : folders)
        if (auto found = probe_jdk_folder(folder, 0, platform, probe_limit)) return found;
    return std::nullopt;
}

}  // namespace hadrel
