// hadrel-launcher.exe: the launcher's window on Windows (a GUI program: no console window).

#include "shell/asset_table.hpp"
#include "shell/launcher_run.hpp"
#include "shell/program_exit.hpp"
#include "shell/program_options.hpp"
#include "shell/webview2/webview2_shell.hpp"

int main(int argc, char** argv) {
    using namespace hadrel::shell;
    auto options = read_program_options(argc, argv);
    if (!options) return report_fatal(options.error().message);
    webview2::WebView2Shell shell(embedded_page_files());
    run_launcher(shell, *options);
}
