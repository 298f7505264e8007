#include "shell/program_exit.hpp"

#include <cstdio>
#include <fmt/format.h>

#include "host/process_end.hpp"
#include "host/standard_streams.hpp"

namespace hadrel::shell {

std::string fatal_report(std::string_view description) { return fmt::format("error while running Hadrel Launcher: {}", description); }

bool write_fatal_report(std::string_view description) { return host::write_error_line(fatal_report(description)); }

int report_fatal(std::string_view description) {
    write_fatal_report(description);
    return kFatalExitStatus;
}

void end_program(int status) {
    std::fflush(nullptr);
    host::end_process_now(status);
}

}  // namespace hadrel::shell
