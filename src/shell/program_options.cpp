#include "shell/program_options.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "host/program_arguments.hpp"
#include "shell/endpoints_file.hpp"

namespace hadrel::shell {

Expected<ProgramOptions> parse_program_options(int argc, char** argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--endpoints") {
            if (i + 1 >= argc) return std::unexpected(new_launcher_error(ErrorCode::path_error, "--endpoints needs a file"));
            auto endpoints = read_endpoints_file(argv[++i]);
            if (!endpoints) return std::unexpected(endpoints.error());
            options.endpoints = std::move(*endpoints);
        } else if (arg == "--automation") {
            options.automation = true;
        } else if (arg == "--stall-limit-ms" || arg == "--idle-worker-ms") {
            const std::string_view value = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            long long ms = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() || ms <= 0)
                return std::unexpected(
                    new_launcher_error(ErrorCode::path_error, fmt::format("{} needs a whole number above 0", arg)));
            (arg == "--stall-limit-ms" ? options.stall_limit : options.idle_worker_limit) = std::chrono::milliseconds(ms);
        } else {
            return std::unexpected(new_launcher_error(ErrorCode::path_error, fmt::format("unknown option {}", arg)));
        }
    }
    return options;
}

Expected<ProgramOptions> read_program_options(int argc, char** argv) {
    std::vector<std::string> arguments = host::program_arguments(argc, argv);
    std::vector<char*> utf8_argv;
    for (std::string& argument : arguments) utf8_argv.push_back(argument.data());
    utf8_argv.push_back(nullptr);
    return parse_program_options(static_cast<int>(arguments.size()), utf8_argv.data());
}

}  // namespace hadrel::shell
