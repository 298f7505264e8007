#include "launch/launch_folders.hpp"

#include "host/file_io.hpp"

namespace hadrel {

LaunchFolders launch_folders(const std::filesystem::path& app_data_dir, const Instance& instance) {
    LaunchFolders f;
    f.game = app_data_dir / "minecraft";
    f.version = f.game / "versions" / instance.version;
    f.libraries = f.game / "libraries";
    f.assets = f.game / "assets";
    f.objects = f.assets / "objects";
    f.indexes = f.assets / "indexes";
    f.instance = std::filesystem::path(instance.path);
    f.natives = f.instance / ".natives" / instance.version;
    return f;
}

Expected<void> create_launch_folders(const LaunchFolders& folders) {
    for (const auto& dir : {folders.version, folders.libraries, folders.objects, folders.indexes, folders.natives,
                            folders.instance / "mods", folders.instance / "saves", folders.instance / "config"})
        if (auto made = host::create_dirs(dir); !made) return made;
    return {};
}

}  // namespace hadrel
