// hadrel-launcher.exe: the launcher's window on Windows (a GUI program: no console window).

#include <windows.h>

#include <string>
#include <vector>

#include "host/program_arguments.hpp"
#include "shell/asset_table.hpp"
#include "shell/launcher_run.hpp"
#include "shell/program_options.hpp"
#include "shell/webview2/webview2_shell.hpp"

int main() {
    using namespace hadrel::shell;
    // UTF-8 whatever the system's code page: option values are paths.
    std::vector<std::string> arguments = hadrel::host::program_arguments(__argc, __argv);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    auto options = parse_program_options(static_cast<int>(arguments.size()), argv.data());
    if (!options) return report_fatal(options.error().message);
    webview2::WebView2Shell shell(embedded_page_files());
    run_launcher(shell, *options);
}
