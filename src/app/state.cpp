/*
 * Copies AppState's settings out while their lock is held; a poisoned lock yields an error.
 */
#include "app/state.hpp"

namespace hadrel {

Expected<Settings> AppState::settings_snapshot() {
    auto guard = settings.lock();
    if (!guard) return std::unexpected(new_launcher_error(ErrorCode::lock_error, "Не удалось прочитать настройки"));
    return **guard;
}

}  // namespace hadrel
