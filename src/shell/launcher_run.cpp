#include "shell/launcher_run.hpp"

#include "shell/program_exit.hpp"
#include "shell/program_runtime.hpp"

namespace hadrel::shell {

void run_launcher(Shell& shell, const ProgramOptions& options) {
    ProgramRuntime runtime(options, shell.events());
    auto ran = shell.run(kMainWindow, runtime.shell_hooks());
    // The program ends with its window; a launch still waiting for its game does not keep it alive.
    end_program(ran ? 0 : report_fatal(ran.error()));
}

}  // namespace hadrel::shell
