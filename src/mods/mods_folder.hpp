#pragma once
// An instance's "mods" folder: its jar files as the mods view shows them, their removal, and the
// reduction of a file name from outside (the page, the Modrinth service) to a bare name inside it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "json/json.hpp"

namespace hadrel {

struct InstalledMod {
    std::string filename;  // a name inside the mods folder, without any folder part
    std::uint64_t size = 0;

    static constexpr std::string_view json_name = "InstalledMod";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("filename", &InstalledMod::filename), field("size", &InstalledMod::size)};
    }
    friend bool operator==(const InstalledMod&, const InstalledMod&) = default;
};

std::string serialize_installed_mod(const InstalledMod& mod);

// The instance's "mods" folder, created with its parents when missing. The failures of
// load_instance unchanged; "IO_ERROR" when the folder cannot be made.
Expected<std::filesystem::path> instance_mods_dir(const AppHandle& app, std::string_view instance_id);

// The name's last component when it is a plain file name (last_plain_component); "" otherwise,
// which names the mods folder itself: a removal of it fails, an install refuses it.
std::string mod_file_name(std::string_view name);

// Stable, ascending by the bytes of the name.
std::vector<InstalledMod> sort_mod_files(std::vector<InstalledMod> mods);

// The entries (files and folders alike) whose name has the extension "jar", sorted. An entry that
// cannot be read fails the whole listing with "IO_ERROR".
Expected<std::vector<InstalledMod>> list_installed_mods(const AppHandle& app, std::string_view instance_id);

// Removes the file named by mod_file_name(filename) from the mods folder (never a folder; a
// missing file is "IO_ERROR") and logs "Удалён мод {}" with the name as given.
Expected<void> delete_installed_mod(const AppHandle& app, std::string_view instance_id, std::string_view filename);

}  // namespace hadrel
