#pragma once
// What commands get from the program besides AppState: the app data directory and the events.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/event_sink.hpp"
#include "host/platform.hpp"

namespace hadrel {

class AppHandle {
public:
    explicit AppHandle(EventSink& events) : events_(events) {}

    // The app data directory ("com.hadrel.launcher" in the user's data folder), looked up anew at
    // each call; "PATH_ERROR" with "unknown path" when the folder cannot be found. Nothing is created.
    Expected<std::filesystem::path> app_data_dir() const;

    // Sends one event; the failure text is the shell's.
    std::expected<void, std::string> emit(std::string_view event, std::string payload_json) const {
        return events_.send(event, std::move(payload_json));
    }

    // The platform this build runs on: its os name, class-path separator, java file name, ...
    const host::TargetPlatform& platform() const { return host::current_platform(); }

private:
    EventSink& events_;
};

}  // namespace hadrel
