#include "shell/launcher_run.hpp"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "commands/dispatcher.hpp"
#include "commands/store_temporaries.hpp"
#include "app/app_handle.hpp"
#include "app/startup.hpp"
#include "app/state.hpp"
#include "base/task_runner.hpp"

namespace hadrel::shell {

std::string fatal_report(std::string_view description) { return fmt::format("error while running Hadrel Launcher: {}", description); }

int report_fatal(std::string_view description) {
    fmt::print(stderr, "{}\n", fatal_report(description));
    return kFatalExitStatus;
}

void run_launcher(Shell& shell, const ProgramOptions& options) {
    AppHandle app(shell.events());
    AppState state;
    state.endpoints = options.endpoints;
    state.http = program_http_client(options.stall_limit);
    TaskRunnerLimits worker_limits;
    if (options.idle_worker_limit) worker_limits.idle_limit = *options.idle_worker_limit;
    TaskRunner runner(worker_limits);
    commands::Dispatcher dispatcher(app, state, runner);

    auto ran = shell.run(kMainWindow, ShellHooks{
                                          .setup = [&] {
                                              load_settings_on_setup(app, state);
                                              commands::remove_stale_temporaries_on_setup(app);
                                          },
                                          .invoke = [&](commands::Invocation& call) { return dispatcher.invoke_handler(call); },
                                      });
    const int status = ran ? 0 : report_fatal(ran.error());
    // The program ends with its window. Commands may still be running (a launch waits for the
    // game); they must not keep a closed launcher alive, so no destructor waits for them.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace hadrel::shell
