#pragma once
// "settings.json" as the program shares it: the settings in memory, their file, and the
// temporaries its interrupted writes leave.

#include <functional>
#include <mutex>
#include <string_view>

#include "app/app_handle.hpp"
#include "app/settings.hpp"
#include "base/error.hpp"
#include "base/poisonable_mutex.hpp"

namespace hadrel {

inline constexpr std::string_view kSettingsFileName = "settings.json";

// The program's one store lives in AppState. Every operation takes the locks it needs itself.
class SettingsStore {
public:
    // Copies "settings.json" of the app data directory into memory. Every failure (no folder, no
    // file, a file that does not read, a poisoned lock) silently keeps what memory holds; nothing
    // is written or created.
    void load(const AppHandle& app);

    // A copy of the settings as they are now; "LOCK_ERROR" "Не удалось прочитать настройки" when
    // their lock is poisoned.
    Expected<Settings> snapshot();

    // Writes the settings to "settings.json" in the app data directory (a file there that does not
    // read is first kept aside as a damaged copy), then makes them the settings in memory; a failed
    // save leaves both as they were. "LOCK_ERROR" "Не удалось сохранить настройки" when their lock is
    // poisoned. Whole saves (file and memory together) run one at a time, so that the file and
    // memory always end with the values of the same save, the one that ran last: a save begun
    // while another runs waits for it and lands after it, but saves waiting together take their
    // turns in no set order (a mutex keeps none). The values' lock is held only to copy them in,
    // never across the write or the event: a snapshot taken meanwhile gives the values of the save
    // before.
    Expected<void> save(const AppHandle& app, const Settings& values);

    // Lets `change` alter the settings in memory only, as the load does, under their lock; an
    // exception that leaves `change` poisons the lock. "LOCK_ERROR" when it is poisoned already.
    Expected<void> change_in_memory(const std::function<void(Settings&)>& change);

    // Removes the stale temporaries (host::remove_stale_temporaries) of "settings.json" in the app
    // data directory. Reads the folder only; every failure is ignored.
    static void remove_stale_temporaries(const AppHandle& app);

private:
    // Held by save over a whole save; nothing else takes it.
    std::mutex save_order_;
    PoisonableMutex<Settings> values_{Settings{}};
};

}  // namespace hadrel
