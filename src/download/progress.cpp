#include "download/progress.hpp"

#include <chrono>
#include <condition_variable>
#include <limits>

namespace hadrel {

ProgressTracker ProgressTracker::make(std::shared_ptr<std::atomic<bool>> cancel_requested) {
    ProgressTracker t{std::make_shared<std::atomic<std::uint64_t>>(0),
                      std::make_shared<std::atomic<std::uint64_t>>(0),
                      std::make_shared<SharedText>(),
                      std::make_shared<SharedText>(),
                      std::make_shared<std::atomic<bool>>(false),
                      std::move(cancel_requested)};
    t.phase->text = "prepare";
    return t;
}

void ProgressTracker::start_phase(std::uint64_t new_total, std::string_view phase_name) const {
    total->store(new_total);
    loaded->store(0);
    {
        std::lock_guard lock(phase->mutex);
        phase->text = phase_name;
    }
    {
        std::lock_guard lock(file->mutex);
        file->text.clear();
    }
    done->store(false);
}

void ProgressTracker::set_file(std::string_view label) const {
    std::lock_guard lock(file->mutex);
    file->text = label;
}

ProgressPayload ProgressTracker::payload(std::uint64_t speed_bps) const {
    ProgressPayload p;
    std::lock_guard phase_lock(phase->mutex);
    p.phase = phase->text;
    std::lock_guard file_lock(file->mutex);
    p.file = file->text;
    // In 32-bit floats from the start: 1 of 3 is 33.333336, not the 33.333332 of doubles.
    const std::uint64_t t = total->load();
    if (t != 0) {
        const float percent = static_cast<float>(loaded->load()) / static_cast<float>(t) * 100.0f;
        p.percent = percent > 100.0f ? 100.0f : percent;
    }
    p.loaded = loaded->load();
    p.total = total->load();
    p.speedBps = speed_bps;
    return p;
}

void ProgressTracker::emit(const AppHandle& app, std::uint64_t speed_bps) const {
    (void)app.emit("launch-progress", json::write_compact(payload(speed_bps)));
}

ProgressTracker progress_new(std::shared_ptr<std::atomic<bool>> cancel_requested) {
    return ProgressTracker::make(std::move(cancel_requested));
}
void progress_start_phase(const ProgressTracker& tracker, std::uint64_t total, std::string_view phase) {
    tracker.start_phase(total, phase);
}
void progress_set_file(const ProgressTracker& tracker, std::string_view label) { tracker.set_file(label); }

void progress_speed_ticker(const AppHandle& app, const ProgressTracker& tracker, std::stop_token stop,
                           std::chrono::milliseconds tick) {
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::uint64_t last_loaded = tracker.loaded->load();
    Clock::time_point last_time = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, stop, tick, [] { return false; });
        }
        if (tracker.done->load()) {
            tracker.emit(app, 0);
            return;
        }
        if (stop.stop_requested()) return;  // abandoned without finishing: no final event
        const std::uint64_t now_loaded = tracker.loaded->load();
        const Clock::time_point now = Clock::now();
        double seconds = std::chrono::duration<double>(now - last_time).count();
        if (seconds < 0.001) seconds = 0.001;
        // A new phase sets `loaded` back; that is no negative speed.
        const std::uint64_t increase = now_loaded >= last_loaded ? now_loaded - last_loaded : 0;
        const double speed = static_cast<double>(increase) / seconds;
        constexpr double kMax = 18446744073709551615.0;
        const std::uint64_t speed_bps =
            speed >= kMax ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(speed);
        last_loaded = now_loaded;
        last_time = now;
        tracker.emit(app, speed_bps);
    }
}

SpeedTicker::SpeedTicker(AppHandle app, ProgressTracker tracker, std::chrono::milliseconds tick)
    : thread_([app, tracker = std::move(tracker), tick](std::stop_token stop) {
          progress_speed_ticker(app, tracker, stop, tick);
      }) {}

SpeedTicker::~SpeedTicker() { finish(); }

void SpeedTicker::finish() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

}  // namespace hadrel
