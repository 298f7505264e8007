#pragma once
// What an installed mod loader leaves in its instance folder: the loader profile ("modloader.json",
// stored as fetched and merged by the launch) and the short record of the install
// ("modloader-info.json").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "json/json.hpp"
#include "versions/loader_profile.hpp"

namespace hadrel {

inline constexpr std::string_view kLoaderInfoFileName = "modloader-info.json";

struct LoaderInstallInfo {
    std::string loader;     // "fabric", "forge" or "neoforge", as the install was asked for it
    std::string version;    // the loader version installed
    std::string profileId;  // the `id` of the stored loader profile

    static constexpr std::string_view json_name = "LoaderInstallInfo";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("loader", &LoaderInstallInfo::loader), field("version", &LoaderInstallInfo::version),
                          field("profileId", &LoaderInstallInfo::profileId)};
    }
    friend bool operator==(const LoaderInstallInfo&, const LoaderInstallInfo&) = default;
};

// Compact for command results, pretty for "modloader-info.json".
std::string serialize_loader_install_info(const LoaderInstallInfo& info, json::Layout layout);

// "PARSE_ERROR" with the JSON reader's text when the text is not the record.
Expected<LoaderInstallInfo> read_loader_install_info(std::string_view text);

// The instance's "modloader-info.json"; none when there is no such file. A file that cannot be read
// (a link to nothing included) is "IO_ERROR", and so is text that is not UTF-8.
Expected<std::optional<LoaderInstallInfo>> read_instance_loader_info(const std::filesystem::path& instance_folder);

}  // namespace hadrel
