#pragma once
// Command-line options shared by the launcher and the test host.

#include <optional>
#include <string>

#include "core/error.hpp"
#include "host/endpoints.hpp"

namespace hadrel::shell {

struct ProgramOptions {
    host::ServiceEndpoints endpoints;
    bool automation = false;  // the window accepts a WebDriver session (tests only)
};

// Reads `--endpoints FILE` and `--automation`; anything else is an error naming the option.
Expected<ProgramOptions> parse_program_options(int argc, char** argv);

}  // namespace hadrel::shell
