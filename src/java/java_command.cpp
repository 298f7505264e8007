#include "java/java_command.hpp"

namespace hadrel {

std::string join_classpath(std::span<const std::string> entries, const host::TargetPlatform& platform) {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += platform.classpath_separator;
        out += entries[i];
    }
    return out;
}

host::ProcessSpec build_java_command(const std::filesystem::path& java, std::vector<std::string> jvm_args,
                                     const std::string& main_class, std::vector<std::string> game_args,
                                     const std::string& classpath, const std::filesystem::path& working_dir) {
    host::ProcessSpec spec;
    spec.program = java;
    spec.args = std::move(jvm_args);
    spec.args.reserve(spec.args.size() + 3 + game_args.size());
    spec.args.push_back("-cp");
    spec.args.push_back(classpath);
    spec.args.push_back(main_class);
    for (std::string& arg : game_args) spec.args.push_back(std::move(arg));
    spec.working_dir = working_dir;
    spec.stdin_mode = host::StdioMode::inherit;
    spec.stdout_mode = host::StdioMode::pipe;
    spec.stderr_mode = host::StdioMode::pipe;
    spec.creation_flags = 0;
    spec.kill_on_drop = true;
    // Whatever the game starts ends with it on a cancel; closing the launcher ends neither.
    spec.own_group = true;
    return spec;
}

}  // namespace hadrel
