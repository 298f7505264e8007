#include "shell/webview2/failure_notice.hpp"

#include <windows.h>

#include <string>

#include "host/windows/wide_text.hpp"

namespace hadrel::shell::webview2 {

bool standard_error_attached() {
    HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return false;
    // A handle the process inherited but that names nothing is as good as none.
    ::SetLastError(NO_ERROR);
    return ::GetFileType(error) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
}

void show_report_unless_written(std::string_view report) {
    if (standard_error_attached()) return;
    const std::wstring text = host::widen(report);
    ::MessageBoxW(nullptr, text.c_str(), L"Hadrel Launcher", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace hadrel::shell::webview2
