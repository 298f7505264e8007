// hadrel-launcher: the launcher's window.

#include "shell/asset_table.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/launcher_run.hpp"
#include "shell/program_exit.hpp"
#include "shell/program_options.hpp"

int main(int argc, char** argv) {
    using namespace hadrel::shell;
    if (auto toolkit = gtk::GtkShell::init_toolkit(argc, argv); !toolkit) return report_fatal(toolkit.error());
    auto options = read_program_options(argc, argv);
    if (!options) return report_fatal(options.error().message);
    gtk::GtkShell shell(embedded_page_files(), options->automation);
    run_launcher(shell, *options);
}
