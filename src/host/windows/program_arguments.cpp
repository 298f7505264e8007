#include "host/program_arguments.hpp"

#include <windows.h>

#include <shellapi.h>

#include "host/windows/wide_text.hpp"

namespace hadrel::host {

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // Without the wide form (out of memory), the narrow one is all there is.
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(narrow(wide[i]));
    ::LocalFree(wide);
    return out;
}

}  // namespace hadrel::host
