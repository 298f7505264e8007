#include "java/jdk_staging.hpp"

#include <string>
#include <system_error>

#include <fmt/format.h>

#include "host/archive_file.hpp"
#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/path_text.hpp"
#include "java/java_installer.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;

// Folders of the replaced folder tried for one move aside: earlier ones still in use keep theirs.
constexpr int kAsideTries = 1000;

LauncherError java_in_use_error(const fs::path& jdk, const LauncherError& cause) {
    return new_launcher_error(
        ErrorCode::java_install_failed,
        fmt::format("Не удалось заменить Java в папке {}: вероятно, она используется (например, запущенной игрой). "
                    "Закройте игру и повторите ({})",
                    host::path_to_utf8_lossy(jdk), cause.message));
}

// Moves the entry whole into a new folder of its own inside the replaced folder and gives that
// folder. Nothing is moved when it fails.
Expected<fs::path> move_aside(const fs::path& java_dir, const fs::path& entry) {
    const fs::path replaced = java_dir / kJdkReplacedFolder;
    if (auto made = host::create_dirs(replaced); !made) return std::unexpected(made.error());
    for (int n = 1;; ++n) {
        const fs::path holder = replaced / std::to_string(n);
        const std::error_code taken = host::create_folder(holder);
        if (taken == std::errc::file_exists && n < kAsideTries) continue;
        if (taken) return std::unexpected(launcher_error_from_io(taken));
        if (auto moved = host::move_durably(entry, holder / entry.filename()); !moved) {
            (void)host::remove_tree(holder);  // still empty
            return std::unexpected(java_in_use_error(entry, moved.error()));
        }
        return holder;
    }
}

// Whether anything, of whatever kind, is there under the name (a link is not followed). An entry
// whose kind cannot be read counts as there: moving it aside then says why it cannot be.
bool entry_there(const fs::path& path) {
    std::error_code unreadable;
    return fs::symlink_status(path, unreadable).type() != fs::file_type::not_found;
}

// The top-level entry of the staging folder put in place of whatever the java folder holds under
// its name.
Expected<fs::path> put_in_place(const fs::path& entry, const fs::path& java_dir) {
    const fs::path target = java_dir / entry.filename();
    std::optional<fs::path> aside;
    if (entry_there(target)) {
        auto moved = move_aside(java_dir, target);
        if (!moved) return std::unexpected(moved.error());
        aside = std::move(*moved);
    }
    if (auto placed = host::move_durably(entry, target); !placed) {
        // The earlier JDK goes back where it was.
        if (aside) (void)host::move_durably(*aside / target.filename(), target);
        return std::unexpected(placed.error());
    }
    // What cannot be removed now (a file still in use) is removed at a later start.
    if (aside && host::remove_tree(*aside)) {
        std::error_code ec;
        fs::remove(aside->parent_path(), ec);  // only when nothing else stayed aside
    }
    return target;
}

}  // namespace

bool is_jdk_work_folder(const fs::path& entry) {
    const fs::path name = entry.filename();
    return name == fs::path(kJdkStagingFolder) || name == fs::path(kJdkReplacedFolder);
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
        auto target = put_in_place(listed.path(), java_dir);
        if (!target) {
            (void)host::remove_tree(staging);
            return std::unexpected(target.error());
        }
        placed.push_back(std::move(*target));
    }
    std::error_code ec;
    fs::remove(staging, ec);  // empty by now; one left behind is removed at the next unpack
    return placed;
}

void remove_replaced_jdks(const fs::path& java_dir) {
    const fs::path replaced = java_dir / kJdkReplacedFolder;
    const auto listing = host::list_folder(replaced);
    if (!listing) return;
    // Each on its own: one still in use keeps no other from going.
    for (const auto& entry : listing->entries) (void)host::remove_tree(entry.path());
    std::error_code ec;
    fs::remove(replaced, ec);  // only when empty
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
