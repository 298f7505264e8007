#include "shell/launcher_run.hpp"

#include "app/app_handle.hpp"
#include "state/startup.hpp"
#include "state/state.hpp"
#include "base/task_runner.hpp"
#include "commands/dispatcher.hpp"
#include "commands/store_temporaries.hpp"
#include "shell/program_exit.hpp"
#include "shell/program_runtime.hpp"
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

namespace hadrel::shell {

void run_launcher(Shell& shell, const ProgramOptions& options) {
    ProgramRuntime runtime(options, shell.events());
    auto ran = shell.run(kMainWindow, runtime.shell_hooks());
    // The program ends with its window; a launch still waiting for its game does not keep it alive.
    end_program(ran ? 0 : report_fatal(ran.error()));
}

}  // namespace hadrel::shell
