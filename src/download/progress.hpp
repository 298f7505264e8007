#pragma once
// The shared progress of one long operation (a launch or a JDK download), reported to the page as
// "launch-progress" events. A tracker is a set of handles: copies share the same values, so the
// downloads in flight and the speed ticker all read and write one state.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

#include "app/app_handle.hpp"
#include "json/json.hpp"

namespace hadrel {

// The "launch-progress" payload.
struct ProgressPayload {
    std::string phase;
    std::string file;
    float percent = 0;
    std::uint64_t speedBps = 0;
    std::uint64_t loaded = 0;
    std::uint64_t total = 0;

    static constexpr std::string_view json_name = "ProgressPayload";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("phase", &ProgressPayload::phase),       field("file", &ProgressPayload::file),
                          field("percent", &ProgressPayload::percent),   field("speedBps", &ProgressPayload::speedBps),
                          field("loaded", &ProgressPayload::loaded),     field("total", &ProgressPayload::total)};
    }
};

// A text behind its own mutex, held only to copy or replace it.
struct SharedText {
    mutable std::mutex mutex;
    std::string text;
};

struct ProgressTracker {
    std::shared_ptr<std::atomic<std::uint64_t>> total;
    // Raised by atomic additions of its users; lowered only by start_phase.
    std::shared_ptr<std::atomic<std::uint64_t>> loaded;
    std::shared_ptr<SharedText> file;
    std::shared_ptr<SharedText> phase;
    // Set when a download list has finished; ends the speed ticker.
    std::shared_ptr<std::atomic<bool>> done;
    // The AppState cancel flag itself; only read here.
    std::shared_ptr<std::atomic<bool>> cancel_requested;

    // Total 0, loaded 0, file "", phase "prepare", not done.
    static ProgressTracker make(std::shared_ptr<std::atomic<bool>> cancel_requested);

    // Total, then loaded 0, the phase, file "" and done false.
    void start_phase(std::uint64_t new_total, std::string_view phase_name) const;
    void set_file(std::string_view label) const;
    // Sends one "launch-progress" event; a failed send is dropped.
    void emit(const AppHandle& app, std::uint64_t speed_bps) const;

    // The payload that emit would send now.
    ProgressPayload payload(std::uint64_t speed_bps) const;
    bool cancelled() const { return cancel_requested->load(); }
};

ProgressTracker progress_new(std::shared_ptr<std::atomic<bool>> cancel_requested);
void progress_start_phase(const ProgressTracker& tracker, std::uint64_t total, std::string_view phase);
void progress_set_file(const ProgressTracker& tracker, std::string_view label);

// Every 140 ms sends the speed of the last tick; at the first tick after `done` it sends speed 0
// and ends. finish() sets nothing: it only cuts the current sleep short, so that the final event
// goes out as soon as `done` is set rather than up to one tick later.
class SpeedTicker {
public:
    static constexpr std::chrono::milliseconds kTick{140};

    SpeedTicker(AppHandle app, ProgressTracker tracker, std::chrono::milliseconds tick = kTick);
    ~SpeedTicker();
    SpeedTicker(const SpeedTicker&) = delete;
    SpeedTicker& operator=(const SpeedTicker&) = delete;

    // Waits for the ticker's end; call after setting the tracker's `done`.
    void finish();

private:
    std::jthread thread_;
};

// The ticker's loop; returns after its final event. Stopping the token ends the current sleep.
void progress_speed_ticker(const AppHandle& app, const ProgressTracker& tracker, std::stop_token stop,
                           std::chrono::milliseconds tick = SpeedTicker::kTick);

}  // namespace hadrel
