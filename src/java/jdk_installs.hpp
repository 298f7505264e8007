#pragma once
// Fresh JDK installs, one at a time: two at once would share one archive and its temporary file.

#include <functional>
#include <mutex>
#include <optional>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "java/java.hpp"

namespace hadrel {

// The program's one lives in AppState.
class JdkInstalls {
public:
    using LeftBehind = std::function<Expected<std::optional<JavaCandidate>>()>;
    using Install = std::function<Expected<JavaCandidate>()>;

    // Runs `install` once no other install runs. A caller that has to wait for another install
    // says so in the log, and afterwards takes the JDK `left_behind` finds, when it finds one,
    // instead of installing again.
    Expected<JavaCandidate> run(const AppHandle& app, const LeftBehind& left_behind, const Install& install);

private:
    std::mutex mutex_;
};

}  // namespace hadrel
