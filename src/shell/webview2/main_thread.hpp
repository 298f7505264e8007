#pragma once
// Runs jobs on the thread that made the poster, posted from any thread, in the order they were
// posted. The jobs travel through a message-only window, so they also run while a modal loop (a
// window move, the file dialog) has the thread. Jobs still queued when the poster goes are
// dropped, not run.

#include <windows.h>

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace hadrel::shell::webview2 {

class MainThreadPoster {
public:
    // Fails when the message window cannot be made.
    static std::expected<std::unique_ptr<MainThreadPoster>, std::string> create();

    MainThreadPoster(const MainThreadPoster&) = delete;
    MainThreadPoster& operator=(const MainThreadPoster&) = delete;
    // On the thread that made it.
    ~MainThreadPoster();

    void post(std::function<void()> job);

private:
    MainThreadPoster() = default;
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void run_queued();

    HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool wake_pending_ = false;  // a message to run the queue is on its way
};

}  // namespace hadrel::shell::webview2
