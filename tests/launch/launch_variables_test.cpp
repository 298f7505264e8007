// The placeholder values of one launch and their substitution.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/path_text.hpp"
#include "launch/launch_variables.hpp"
#include "support/native_paths.hpp"
#include "support/record_from_json.hpp"
#include "support/this_system.hpp"
#include "support/variable_folders.hpp"
#include "support/version_fixtures.hpp"

namespace hadrel::testing {
namespace {

// Builds Windows variables from the argument fixture with a fixed player, uuid and folders, so
// that across calls only the access token differs.
LaunchVariables variables_with_token(const std::string& token) {
    Settings settings;
    settings.accessToken = token;
    const auto details = record_from_json<VersionDetails>(kVersionWithArguments);
    return build_launch_variables(details, {"Steve", "u-u-i-d"}, settings, variable_folders("/g", "/a", "/l", "/n"),
                                  host::kWindows);
}

TEST(BuildLaunchVariables, HoldsExactlyTheNineteenNames) {
    Settings settings;
    settings.memoryMb = 6144;
    settings.windowWidth = 1920;
    settings.windowHeight = 1080;
    const auto details = record_from_json<VersionDetails>(kVersionWithArguments);
    const LaunchVariables v = build_launch_variables(
        details, {"Steve", "0f9e8d7c-6b5a-4a3b-8c2d-1e0f9a8b7c6d"}, settings,
        variable_folders(native_path("/data/inst"), native_path("/data/mc/assets"), native_path("/data/mc/libraries"),
                         native_path("/data/inst/.natives/1.21.1")),
        host::kWindows);
    // Per the expectations, an unset access token becomes "0" with user_type "legacy", and
    // game_assets is assets_root with "objects" appended. The classpath is "." and the separator
    // is ";" for a Windows target.
    const LaunchVariables expected = {
        {"auth_player_name", "Steve"},
        {"auth_uuid", "0f9e8d7c-6b5a-4a3b-8c2d-1e0f9a8b7c6d"},
        {"auth_access_token", "0"},
        {"user_type", "legacy"},
        {"version_type", "release"},
        {"version_name", "1.21.1"},
        {"game_directory", native_path_text("/data/inst")},
        {"assets_root", native_path_text("/data/mc/assets")},
        {"assets_index_name", "17"},
        {"resolution_width", "1920"},
        {"resolution_height", "1080"},
        {"natives_directory", native_path_text("/data/inst/.natives/1.21.1")},
        {"library_directory", native_path_text("/data/mc/libraries")},
        {"classpath_separator", ";"},
        {"launcher_name", "Hadrel Launcher"},
        {"launcher_version", "0.1.0"},
        {"classpath", "."},
        {"game_assets", native_path_text("/data/mc/assets/objects")},
        {"memory_mb", "6144"},
    };
    // Comparing the whole map checks that no name is missing and none is extra, not only that
    // these values are right.
    EXPECT_EQ(v, expected);

    const auto on_linux = build_launch_variables(details, {"Steve", "x"}, settings,
                                                 variable_folders("/g", "/a", "/l", "/n"), host::kLinux);
    // Only the target platform passed in changes the separator: ":" for Linux with the same record
    // and settings.
    EXPECT_EQ(on_linux.at("classpath_separator"), ":");
}

TEST(BuildLaunchVariables, PathThatIsNotUtf8BecomesReplacementCharacter) {
    const auto details = record_from_json<VersionDetails>(kVersionWithArguments);
    // A Windows name is UTF-16: an unpaired surrogate is what is not Unicode there.
    const std::filesystem::path dir = on_windows()
                                          ? std::filesystem::path(std::wstring(L"/data/") + wchar_t(0xD800) + L"-inst")
                                          : std::filesystem::path("/data/\xff-inst");
    const auto v = build_launch_variables(details, {"Steve", "x"}, Settings{}, variable_folders(dir, "/a", "/l", "/n"),
                                          host::kWindows);
    // EF BF BD is the UTF-8 form of U+FFFD, so the bad unit is replaced with it and the rest of
    // the path is kept as it is.
    EXPECT_EQ(v.at("game_directory"), "/data/\xEF\xBF\xBD-inst");
}

TEST(BuildLaunchVariables, AccessTokenTrimmedOfUnicodeWhiteSpace) {
    struct Case {
        std::string token;
        std::string access_token;
        std::string user_type;
    };
    // Per these rows, trimming covers Unicode white space such as no-break space, ideographic
    // space and line separator, but not spaces inside the token. user_type turns on whether the
    // trimmed token is empty: a literal "0" token still gives "msa".
    const Case cases[] = {
        {"", "0", "legacy"},
        {"   \t ", "0", "legacy"},
        {"\u00a0\u3000\u2028", "0", "legacy"},
        {"  eyJ.token  ", "eyJ.token", "msa"},
        {"\u00a0eyJ token\u3000", "eyJ token", "msa"},
        {"0", "0", "msa"},
    };
    for (const Case& c : cases) {
        const auto v = variables_with_token(c.token);
        EXPECT_EQ(v.at("auth_access_token"), c.access_token) << c.token;
        EXPECT_EQ(v.at("user_type"), c.user_type) << c.token;
    }
}

TEST(SubstitutePlaceholders, Table) {
    const LaunchVariables v = {{"a", "1"}, {"name", "Steve"}, {"dir", "C:\\x ${a}"}, {"empty", ""}};
    struct Case {
        const char* text;
        const char* expected;
    };
    // Per the rows, an unknown name, an unclosed "${", an empty "${}" and a stray "}" are left as
    // they are. For "${${a}}" only the inner "${a}" is a placeholder, giving "${1}". The leading
    // "$" of "$${a}" is plain text.
    const Case cases[] = {
        {"plain", "plain"},
        {"${name}", "Steve"},
        {"--user=${name}/${name}", "--user=Steve/Steve"},
        {"${clientid} ${auth_xuid}", "${clientid} ${auth_xuid}"},
        {"${empty}", ""},
        {"${a", "${a"},
        {"$a}", "$a}"},
        {"${}", "${}"},
        {"${${a}}", "${1}"},
        {"$${a}", "$1"},
        // A value is not searched again: a folder holding "${a}" stays as it is.
        {"-Dx=${dir}", "-Dx=C:\\x ${a}"},
    };
    for (const Case& c : cases) EXPECT_EQ(substitute_placeholders(c.text, v), c.expected) << c.text;
}

}  // namespace
}  // namespace hadrel::testing
