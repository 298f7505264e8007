#include "mods/mods_folder.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fmt/format.h>

#include "app/data_layout.hpp"
#include "app/log.hpp"
#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/path_text.hpp"
#include "instances/instance_list.hpp"
#include "util/safe_path.hpp"

namespace hadrel {

std::string serialize_installed_mod(const InstalledMod& mod) {
    return json::write_compact(mod);
}

Expected<std::filesystem::path> instance_mods_dir(const AppHandle& app, std::string_view instance_id) {
    auto folder = load_instance(app, instance_id);
    if (!folder) return std::unexpected(folder.error());
    std::filesystem::path mods = instance_mods_folder(*folder);
    if (auto made = host::create_dirs(mods); !made) return std::unexpected(made.error());
    return mods;
}

std::string mod_file_name(std::string_view name) {
    return last_plain_component(name).value_or("");
}

std::vector<InstalledMod> sort_mod_files(std::vector<InstalledMod> mods) {
    std::stable_sort(mods.begin(), mods.end(),
                     [](const InstalledMod& a, const InstalledMod& b) { return a.filename < b.filename; });
    return mods;
}

Expected<std::vector<InstalledMod>> list_installed_mods(const AppHandle& app, std::string_view instance_id) {
    auto mods_dir = instance_mods_dir(app, instance_id);
    if (!mods_dir) return std::unexpected(mods_dir.error());
    auto listing = host::list_folder(*mods_dir);
    if (!listing) return std::unexpected(listing.error());
    if (listing->error) return std::unexpected(launcher_error_from_io(*listing->error));
    std::vector<InstalledMod> mods;
    for (const auto& entry : listing->entries) {
        const std::filesystem::path name = entry.path().filename();
        const std::string text = path_text(name);
        if (!has_jar_extension(text)) continue;
        auto size = host::entry_size(entry.path());
        if (!size) return std::unexpected(size.error());
        mods.push_back(InstalledMod{text, *size});
    }
    return sort_mod_files(std::move(mods));
}

namespace {

// The entry the listing shows under `name`. A name that is not valid UTF-8 is listed with U+FFFD
// in place of its invalid bytes and comes back so from the page: when no entry has the name as
// sent, the first entry in byte order whose listed name it is (each removal then takes one).
std::filesystem::path listed_mod_path(const std::filesystem::path& mods_dir, const std::string& name) {
    std::filesystem::path exact = mods_dir / host::path_from_utf8(name);
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::error_code ec;
    if (name.find(kReplacement) == std::string::npos || std::filesystem::exists(std::filesystem::symlink_status(exact, ec)))
        return exact;
    auto listing = host::list_folder(mods_dir);
    if (!listing) return exact;
    std::optional<std::filesystem::path> first;
    for (const auto& entry : listing->entries) {
        const std::filesystem::path file = entry.path().filename();
        // Only a name whose listed text does not lead back to it.
        if (path_text(file) != name || host::path_from_utf8(name) == file) continue;
        if (!first || file < first->filename()) first = entry.path();
    }
    return first.value_or(exact);
}

}  // namespace

Expected<void> delete_installed_mod(const AppHandle& app, std::string_view instance_id, std::string_view filename) {
    auto mods_dir = instance_mods_dir(app, instance_id);
    if (!mods_dir) return std::unexpected(mods_dir.error());
    // A NUL would cut the name short at the system call and name another file.
    if (filename.find('\0') != std::string_view::npos)
        return std::unexpected(launcher_error_from_io(std::make_error_code(std::errc::invalid_argument)));
    const std::string name = mod_file_name(filename);
    // An empty name leaves the mods folder itself as the target, which a file removal refuses.
    if (auto removed = host::remove_file(listed_mod_path(*mods_dir, name)); !removed)
        return std::unexpected(removed.error());
    emit_game_log(app, LogLevel::warn, "mods", fmt::format("Удалён мод {}", filename));
    return {};
}

}  // namespace hadrel
