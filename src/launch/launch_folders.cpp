#include "launch/launch_folders.hpp"

#include "host/file_io.hpp"
#include "host/path_text.hpp"

namespace hadrel {

LaunchFolders launch_folders(const std::filesystem::path& app_data_dir, const Instance& instance) {
    LaunchFolders f;
    f.game = app_data_dir / "minecraft";
    // The record's texts are UTF-8; on Windows a narrow name would be read byte by byte.
    const std::filesystem::path version = host::path_from_utf8(instance.version);
    f.version = f.game / "versions" / version;
    f.libraries = f.game / "libraries";
    f.assets = f.game / "assets";
    f.objects = f.assets / "objects";
    f.indexes = f.assets / "indexes";
    f.instance = host::path_from_utf8(instance.path);
    f.natives = f.instance / ".natives" / version;
    return f;
}

Expected<void> create_launch_folders(const LaunchFolders& folders) {
    for (const auto& dir : {folders.version, folders.libraries, folders.objects, folders.indexes, folders.natives,
                            folders.instance / "mods", folders.instance / "saves", folders.instance / "config"})
        if (auto made = host::create_dirs(dir); !made) return made;
    return {};
}

}  // namespace hadrel
