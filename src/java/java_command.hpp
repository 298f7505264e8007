#pragma once
// The game's Java process command.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/platform.hpp"
#include "host/process.hpp"

namespace hadrel {

// The class path entries joined with the platform's separator.
std::string join_classpath(std::span<const std::string> entries, const host::TargetPlatform& platform);

// `java` started in `working_dir` with the JVM arguments, "-cp", the class path, the main class and
// the game arguments, each one argument of the process. Standard output and standard error are
// piped to the launcher, standard input is inherited, no creation flag is set, and the game is
// killed when its handle is dropped while it runs.
host::ProcessSpec build_java_command(const std::filesystem::path& java, std::vector<std::string> jvm_args,
                                     const std::string& main_class, std::vector<std::string> game_args,
                                     const std::string& classpath, const std::filesystem::path& working_dir);

}  // namespace hadrel
