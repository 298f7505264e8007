#include "java/jdk_installs.hpp"

#include "app/log.hpp"

namespace hadrel {

Expected<JavaCandidate> JdkInstalls::run(const AppHandle& app, const LeftBehind& left_behind, const Install& install) {
    std::unique_lock alone(mutex_, std::try_to_lock);
    if (!alone.owns_lock()) {
        emit_game_log(app, LogLevel::info, "java", "Java уже устанавливается — ждём окончания установки…");
        alone.lock();
        // The install we waited for may have left what we need.
        auto installed = left_behind();
        if (!installed) return std::unexpected(installed.error());
        if (*installed) return **installed;
    }
    return install();
}

}  // namespace hadrel
