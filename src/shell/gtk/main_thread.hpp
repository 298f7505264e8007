#pragma once
// Runs jobs on the GTK main thread, posted from any thread. A job still queued when its poster
// is gone is dropped, not run.

#include <functional>
#include <memory>

namespace hadrel::shell::gtk {

class MainThreadPoster {
public:
    MainThreadPoster() = default;
    MainThreadPoster(const MainThreadPoster&) = delete;
    MainThreadPoster& operator=(const MainThreadPoster&) = delete;
    ~MainThreadPoster() { *alive_ = false; }

    void post(std::function<void()> job) const;

private:
    // Read and written on the main thread only; the workers just carry it along.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hadrel::shell::gtk
