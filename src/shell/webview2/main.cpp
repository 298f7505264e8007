// hadrel-launcher.exe: the launcher's window on Windows (a GUI program: no console window).

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "host/windows/wide_text.hpp"
#include "shell/asset_table.hpp"
#include "shell/launcher_run.hpp"
#include "shell/program_options.hpp"
#include "shell/webview2/webview2_shell.hpp"

namespace {

// The command line as UTF-8, whatever the system's code page: option values are paths.
std::vector<std::string> utf8_arguments() {
    std::vector<std::string> out;
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) out.push_back(hadrel::host::narrow(wide[i]));
        ::LocalFree(wide);
    }
    return out;
}

}  // namespace

int main() {
    using namespace hadrel::shell;
    std::vector<std::string> arguments = utf8_arguments();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    auto options = parse_program_options(static_cast<int>(arguments.size()), argv.data());
    if (!options) return report_fatal(options.error().message);
    webview2::WebView2Shell shell(embedded_page_files());
    run_launcher(shell, *options);
}
