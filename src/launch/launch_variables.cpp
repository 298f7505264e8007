/*
 * Builds the placeholder values of one launch from the version record, the player, the settings,
 * the folders and the platform. It then substitutes them into argument texts in one left-to-right
 * pass. Values are inserted as they are and never scanned again.
 */
#include "launch/launch_variables.hpp"

#include "host/path_text.hpp"
#include "util/white_space.hpp"

namespace hadrel {

LaunchVariables build_launch_variables(const VersionDetails& details, const LaunchPlayer& player,
                                       const Settings& settings, const LaunchFolders& folders,
                                       const host::TargetPlatform& platform) {
    const std::string_view token = trim_white_space(settings.accessToken);
    LaunchVariables v;
    v["auth_player_name"] = player.username;
    v["auth_uuid"] = player.uuid;
    // A token of only spaces trims to empty, which gives "0" and "legacy".
    v["auth_access_token"] = token.empty() ? std::string_view("0") : token;
    v["user_type"] = token.empty() ? "legacy" : "msa";
    v["version_type"] = "release";
    v["version_name"] = details.id;
    v["game_directory"] = path_text(folders.instance);
    v["assets_root"] = path_text(folders.assets);
    v["assets_index_name"] = details.assetIndex.id;
    // Window sizes become decimal text, for example 854 becomes "854".
    v["resolution_width"] = std::to_string(settings.windowWidth);
    v["resolution_height"] = std::to_string(settings.windowHeight);
    v["natives_directory"] = path_text(folders.natives);
    v["library_directory"] = path_text(folders.libraries);
    v["classpath_separator"] = std::string(1, platform.classpath_separator);
    v["launcher_name"] = kLauncherName;
    v["launcher_version"] = kLauncherVersion;
    // The real class path follows the launcher's own "-cp"; the record's "-cp" pair is dropped.
    v["classpath"] = ".";
    v["game_assets"] = path_text(folders.objects);
    v["memory_mb"] = std::to_string(settings.memoryMb);
    return v;
}

// Each round finds a "${", then the first "}" after it, and looks up the name between them.
// Anything unmatched before the next "${" is copied through.
std::string substitute_placeholders(std::string_view text, const LaunchVariables& variables) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("${", at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open + 2);
        // An unclosed "${" ends the search; the rest of the text from `at` is appended unchanged
        // after the loop.
        if (close == std::string_view::npos) break;
        const auto found = variables.find(text.substr(open + 2, close - open - 2));
        if (found == variables.end()) {
            // Not a variable: keep the "$" and look again from the next character, so a
            // placeholder that starts inside this one is still found.
            out.append(text.substr(at, open + 1 - at));
            // Example: "a${x${user}b" with user known. At open=1 the name "x${user" is unknown, so
            // "a$" is written and at=2. At open=4 the name is "user", so "{x" and its value are
            // written. The result is "a${x" + value + "b".
            at = open + 1;
            continue;
        }
        out.append(text.substr(at, open - at));
        out.append(found->second);
        at = close + 1;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

}  // namespace hadrel
