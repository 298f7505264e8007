#include "shell/webview2/main_thread.hpp"

#include <system_error>
#include <utility>

#include "shell/webview2/failure_notice.hpp"

namespace hadrel::shell::webview2 {
namespace {

constexpr const wchar_t* kWindowClass = L"HadrelMainThreadJobs";
constexpr UINT kRunJobs = WM_APP + 1;

bool register_window_class(WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::expected<std::unique_ptr<MainThreadPoster>, std::string> MainThreadPoster::create() {
    if (!register_window_class(&MainThreadPoster::window_procedure))
        return std::unexpected("cannot register the job window: " + std::system_category().message(static_cast<int>(::GetLastError())));
    std::unique_ptr<MainThreadPoster> poster(new MainThreadPoster());
    poster->window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!poster->window_)
        return std::unexpected("cannot create the job window: " + std::system_category().message(static_cast<int>(::GetLastError())));
    ::SetWindowLongPtrW(poster->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(poster.get()));
    return poster;
}

MainThreadPoster::~MainThreadPoster() {
    // Messages already posted find no poster and are dropped by the default procedure.
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
}

void MainThreadPoster::post(std::function<void()> job) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        wake = !std::exchange(wake_pending_, true);
    }
    // At most one message on its way; the jobs that join the queue meanwhile ride along.
    if (wake) ::PostMessageW(window_, kRunJobs, 0, 0);
}

void MainThreadPoster::run_queued() {
    {
        std::lock_guard lock(mutex_);
        wake_pending_ = false;
    }
    // One job at a time. While jobs are left, a message stays on its way: a job that runs a modal
    // loop (the file dialog) then has the next ones run inside that loop, still in order.
    for (;;) {
        std::function<void()> job;
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            if (!queue_.empty()) wake = !std::exchange(wake_pending_, true);
        }
        if (wake) ::PostMessageW(window_, kRunJobs, 0, 0);
        job();
    }
}

LRESULT CALLBACK MainThreadPoster::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunJobs) {
        // The system's frames are C: no exception of a job may cross them.
        try {
            if (auto* poster = reinterpret_cast<MainThreadPoster*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) poster->run_queued();
        } catch (...) {
            end_after_escaped_exception();
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace hadrel::shell::webview2
