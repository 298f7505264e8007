#pragma once
// Command-line options shared by the launcher and the test host.

#include <chrono>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "host/endpoints.hpp"

namespace hadrel::shell {

struct ProgramOptions {
    host::ServiceEndpoints endpoints;
    bool automation = false;  // the window accepts a WebDriver session (tests only)
    // How long a request may receive nothing before it fails (tests shorten it); none: the default.
    std::optional<std::chrono::milliseconds> stall_limit;
    // How long a command worker beyond the standing pool stays idle (tests shorten it); none: the
    // default.
    std::optional<std::chrono::milliseconds> idle_worker_limit;
};

// Reads `--endpoints FILE`, `--automation`, `--stall-limit-ms N` and `--idle-worker-ms N` (whole
// numbers above 0); anything else is an error naming the option.
Expected<ProgramOptions> parse_program_options(int argc, char** argv);

// The same, from the arguments the program was started with, read as UTF-8 on every system
// (option values are paths).
Expected<ProgramOptions> read_program_options(int argc, char** argv);

}  // namespace hadrel::shell
