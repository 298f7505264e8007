#include "java/jdk_staging.hpp"

#include <system_error>

#include "host/archive_file.hpp"
#include "host/file_io.hpp"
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
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (ec) return std::unexpected(launcher_error_from_io(ec));
    if (auto made = host::create_dirs(staging); !made) return std::unexpected(made.error());
    if (auto unpacked = extract_jdk_archive(*reader, staging, platform); !unpacked) {
        fs::remove_all(staging, ec);  // the part written so far: a full disk is freed again
        return std::unexpected(unpacked.error());
    }

    // The listing first: entries are moved out of the folder it lists.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(staging, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    if (ec) {
        const LauncherError failure = launcher_error_from_io(ec);
        fs::remove_all(staging, ec);
        return std::unexpected(failure);
    }
    std::vector<fs::path> placed;
    for (const fs::path& entry : entries) {
        const fs::path target = java_dir / entry.filename();
        // An earlier JDK of the same name gives way to the whole new one.
        fs::remove_all(target, ec);
        Expected<void> moved = ec ? Expected<void>(std::unexpected(launcher_error_from_io(ec)))
                                  : host::move_durably(entry, target);
        if (!moved) {
            fs::remove_all(staging, ec);
            return std::unexpected(moved.error());
        }
        placed.push_back(target);
    }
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
