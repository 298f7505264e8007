/*
 * Gathers the folders of one launch and creates the ones it writes into. launch_folders takes the
 * shared paths from the data layout and the instance paths from its record. create_launch_folders
 * works only on that result, so launch_folders has to run first.
 */
#include "launch/launch_folders.hpp"

#include "host/file_io.hpp"
#include "host/path_text.hpp"

namespace hadrel {

LaunchFolders launch_folders(const DataLayout& layout, const Instance& instance) {
    LaunchFolders f;
    f.data = layout.root();
    f.game = layout.game();
    f.version = layout.version(instance.version);
    f.libraries = layout.libraries();
    f.assets = layout.assets();
    f.objects = layout.asset_objects();
    f.indexes = layout.asset_indexes();
    // The record's texts are UTF-8; on Windows a narrow name would be read byte by byte.
    f.instance = host::path_from_utf8(instance.path);
    // The natives folder is derived from f.instance, so the instance path must be set on the line
    // before.
    f.natives = instance_natives_folder(f.instance, instance.version);
    return f;
}

Expected<void> create_launch_folders(const LaunchFolders& folders) {
    // Data, game and assets are not created on their own; they come into being as parents of these
    // folders.
    for (const auto& dir : {folders.version, folders.libraries, folders.objects, folders.indexes, folders.natives})
        if (auto made = host::create_dirs(dir); !made) return made;
    for (const auto& dir : instance_own_folders(folders.instance))
        if (auto made = host::create_dirs(dir); !made) return made;
    return {};
}

}  // namespace hadrel
