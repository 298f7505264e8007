#pragma once
// The placeholder values of one launch ("${auth_player_name}", "${natives_directory}", ...) and
// their substitution into argument texts.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/settings.hpp"
#include "host/platform.hpp"
#include "launch/launch_folders.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

struct VariableNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Variable name to value. Unordered: nothing may depend on the order of its entries.
using LaunchVariables = std::unordered_map<std::string, std::string, VariableNameHash, std::equal_to<>>;

inline constexpr std::string_view kLauncherName = "Hadrel Launcher";
inline constexpr std::string_view kLauncherVersion = "0.1.0";

// Who plays: the account's name and uuid.
struct LaunchPlayer {
    std::string_view username;
    std::string_view uuid;
};

// The 19 variables of a launch. The game directory is the instance folder; the assets, libraries
// and natives folders are the launch's. The access token is trimmed of Unicode White_Space; an
// empty one becomes "0" with user type "legacy", any other gives "msa". Paths become UTF-8 text.
LaunchVariables build_launch_variables(const VersionDetails& details, const LaunchPlayer& player,
                                       const Settings& settings, const LaunchFolders& folders,
                                       const host::TargetPlatform& platform);

// The text with every "${name}" of a known variable replaced by its value; unknown placeholders
// stay as written. One pass from left to right: a value is never searched for placeholders
// itself, so a folder or token that happens to hold "${...}" reaches the game unchanged.
std::string substitute_placeholders(std::string_view text, const LaunchVariables& variables);

}  // namespace hadrel
