#include "shell/webview2/dpi.hpp"

namespace hadrel::shell::webview2 {
namespace {

// MONITOR_DPI_TYPE's effective DPI (shellscalingapi.h).
constexpr int kEffectiveDpi = 0;

using GetDpiForSystemFunction = UINT(WINAPI*)();
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

template <class Function>
Function find_function(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

HMODULE user32() { return ::GetModuleHandleW(L"user32.dll"); }

HMODULE shcore() {
    // From the system folder only; it stays loaded for the process's life.
    static const HMODULE module = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module;
}

}  // namespace

UINT system_dpi() {
    static const auto function = find_function<GetDpiForSystemFunction>(user32(), "GetDpiForSystem");
    if (function) return function();
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT window_dpi(HWND window) {
    static const auto function = find_function<GetDpiForWindowFunction>(user32(), "GetDpiForWindow");
    if (function && window) {
        if (const UINT dpi = function(window)) return dpi;
    }
    return window ? monitor_dpi(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) : system_dpi();
}

UINT monitor_dpi(HMONITOR monitor) {
    static const auto function = find_function<GetDpiForMonitorFunction>(shcore(), "GetDpiForMonitor");
    UINT x = 0;
    UINT y = 0;
    if (function && monitor && SUCCEEDED(function(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
    return system_dpi();
}

int system_metric_for_dpi(int index, UINT dpi) {
    static const auto function = find_function<GetSystemMetricsForDpiFunction>(user32(), "GetSystemMetricsForDpi");
    if (function) return function(index, dpi);
    // Without it the process is at most system aware: the metrics are the system DPI's.
    return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(system_dpi()));
}

}  // namespace hadrel::shell::webview2
