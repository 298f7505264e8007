#pragma once
// The JVM and game argument lists of a launch, from the version record, the launch variables and
// the user's JVM options.

#include <string>
#include <string_view>
#include <vector>

#include "host/platform.hpp"
#include "launch/launch_variables.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// Appends the non-empty texts one entry contributes: a plain entry its substituted text; a
// conditional entry, when its rules allow it, each substituted text of its value.
void resolve_argument(const Argument& argument, const LaunchVariables& variables, const host::TargetPlatform& platform,
                      std::vector<std::string>& out);

// "-Xmx{memory_mb}M"; the record's JVM arguments without any "-cp"/"-classpath" and the text
// after it (the launcher sets the class path itself); the user's options split on white space;
// then "-Djava.library.path={natives_directory}" unless some text already names
// "java.library.path".
std::vector<std::string> build_jvm_args(const VersionDetails& details, const LaunchVariables& variables,
                                        std::string_view user_jvm_args, const host::TargetPlatform& platform);

// The record's game arguments; else its old-style argument text split on white space; else the
// 22 built-in texts.
std::vector<std::string> build_game_args(const VersionDetails& details, const LaunchVariables& variables,
                                         const host::TargetPlatform& platform);

}  // namespace hadrel
