#include "launch/launch_arguments.hpp"

#include <array>
#include <utility>

#include "launch/launch_rules.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

std::string_view variable_or_empty(const LaunchVariables& variables, std::string_view name) {
    const auto found = variables.find(name);
    return found == variables.end() ? std::string_view() : std::string_view(found->second);
}

void append_if_not_empty(std::string text, std::vector<std::string>& out) {
    if (!text.empty()) out.push_back(std::move(text));
}

// Used when a record has neither argument form.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kBuiltInGameArgs{{
    {"--username", "auth_player_name"},
    {"--version", "version_name"},
    {"--gameDir", "game_directory"},
    {"--assetsDir", "assets_root"},
    {"--assetIndex", "assets_index_name"},
    {"--uuid", "auth_uuid"},
    {"--accessToken", "auth_access_token"},
    {"--userType", "user_type"},
    {"--versionType", "version_type"},
    {"--width", "resolution_width"},
    {"--height", "resolution_height"},
}};

}  // namespace

void resolve_argument(const Argument& argument, const LaunchVariables& variables, const host::TargetPlatform& platform,
                      std::vector<std::string>& out) {
    if (const std::string* text = argument.text()) {
        append_if_not_empty(substitute_placeholders(*text, variables), out);
        return;
    }
    const Argument::Conditional& conditional = *argument.conditional();
    if (!rules_allow(conditional.rules, platform)) return;
    for (const std::string& text : conditional.value.texts())
        append_if_not_empty(substitute_placeholders(text, variables), out);
}

std::vector<std::string> build_jvm_args(const VersionDetails& details, const LaunchVariables& variables,
                                        std::string_view user_jvm_args, const host::TargetPlatform& platform) {
    std::vector<std::string> out;
    const auto memory = variables.find(std::string_view("memory_mb"));
    out.push_back("-Xmx" + (memory == variables.end() ? std::string("4096") : memory->second) + "M");

    if (details.arguments) {
        bool drop_next = false;
        std::vector<std::string> texts;
        for (const Argument& argument : details.arguments->jvm) {
            texts.clear();
            resolve_argument(argument, variables, platform, texts);
            for (std::string& text : texts) {
                if (drop_next) {
                    drop_next = false;
                } else if (text == "-cp" || text == "-classpath") {
                    drop_next = true;
                } else if (!text.empty()) {
                    out.push_back(std::move(text));
                }
            }
        }
    }

    for (std::string_view piece : split_white_space(user_jvm_args))
        append_if_not_empty(substitute_placeholders(piece, variables), out);

    bool names_library_path = false;
    for (const std::string& text : out) names_library_path = names_library_path || text.contains("java.library.path");
    if (!names_library_path)
        out.push_back("-Djava.library.path=" + std::string(variable_or_empty(variables, "natives_directory")));
    return out;
}

std::vector<std::string> build_game_args(const VersionDetails& details, const LaunchVariables& variables,
                                         const host::TargetPlatform& platform) {
    std::vector<std::string> out;
    if (details.arguments) {
        for (const Argument& argument : details.arguments->game) resolve_argument(argument, variables, platform, out);
        return out;
    }
    if (details.minecraftArguments) {
        // Every piece is kept, also one that substitutes to nothing.
        for (std::string_view piece : split_white_space(*details.minecraftArguments))
            out.push_back(substitute_placeholders(piece, variables));
        return out;
    }
    for (const auto& [option, name] : kBuiltInGameArgs) {
        out.emplace_back(option);
        out.emplace_back(variable_or_empty(variables, name));
    }
    return out;
}

}  // namespace hadrel
