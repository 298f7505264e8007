#include "shell/program_options.hpp"

#include <fmt/format.h>
#include <string_view>

namespace hadrel::shell {

Expected<ProgramOptions> parse_program_options(int argc, char** argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--endpoints") {
            if (i + 1 >= argc) return std::unexpected(new_launcher_error(ErrorCode::path_error, "--endpoints needs a file"));
            auto endpoints = host::read_endpoints_file(argv[++i]);
            if (!endpoints) return std::unexpected(endpoints.error());
            options.endpoints = std::move(*endpoints);
        } else if (arg == "--automation") {
            options.automation = true;
        } else {
            return std::unexpected(new_launcher_error(ErrorCode::path_error, fmt::format("unknown option {}", arg)));
        }
    }
    return options;
}

}  // namespace hadrel::shell
