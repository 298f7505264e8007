#pragma once
// Game instances: one folder each inside "instances", described by its "instance.json". There is
// no index: every operation reads the folder anew and finds an instance by the id stored in its
// file, never by its folder's name.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "base/keyed_locks.hpp"
#include "host/replace_together.hpp"
#include "json/json.hpp"

namespace hadrel {

struct Instance {
    std::string id;
    std::string name;
    std::string version;
    std::string loader;
    std::uint32_t modsCount = 0;
    std::optional<std::string> lastPlayed;  // local "%d.%m.%Y %H:%M"
    std::string path;                       // the instance folder as text

    static constexpr std::string_view json_name = "Instance";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("id", &Instance::id),
                          field("name", &Instance::name),
                          field("version", &Instance::version),
                          field("loader", &Instance::loader),
                          field("modsCount", &Instance::modsCount),
                          field("lastPlayed", &Instance::lastPlayed),
                          field("path", &Instance::path)};
    }
    friend bool operator==(const Instance&, const Instance&) = default;
};

inline constexpr std::string_view kInstanceFileName = "instance.json";

// The compact form (command results).
std::string serialize_instance(const Instance& instance);
// The pretty form, the content of "instance.json".
std::string instance_to_pretty_json(const Instance& instance);
json::Result<Instance> deserialize_instance(std::string_view bytes);

// The app data directory's "instances", created with its parents. "PATH_ERROR" or "IO_ERROR".
Expected<std::filesystem::path> instances_dir(const AppHandle& app);

// The folder of the first instance, in listing order, whose stored id has exactly these bytes;
// "INSTANCE_NOT_FOUND" with "Профиль {} не найден". Reads only.
Expected<std::filesystem::path> load_instance(const AppHandle& app, std::string_view id);

// Makes "Hadrel Survival" (id "hadrel-survival") when the instances folder has no entry at all.
Expected<void> ensure_default_instance(const AppHandle& app);

// Ascending by the bytes of the name, stable.
void sort_instances_by_name(std::vector<Instance>& instances);

// The operations that change the instances folder, each holding the locks it needs: a change of a
// folder holds that folder's lock from its read of "instance.json" to its last write, so that
// overlapping commands never lose each other's change; a creation holds the creation lock from its
// choice of a free id until the new record is written, so that two creations never take one
// folder. The program's one store lives in AppState.
class InstanceStore {
public:
    using RecordChange = std::function<Expected<void>(Instance&)>;

    // A new instance of the name and game version, in a folder named after its id (the first free
    // one of instance_dir_name(name)) with its "mods", "saves" and "config" folders and its
    // record. Refused as check_version_name refuses the version, "INVALID_NAME" for an empty id;
    // a folder this call made is removed again when a later step fails.
    Expected<Instance> create(const AppHandle& app, const std::string& name, const std::string& version);

    // Under the folder's lock: reads its record (read_instance_record), lets `change` alter it and
    // writes it back. Fails with the read's failure, with `change`'s (nothing is written), or with
    // the write's. With `if_unreadable`, a record that cannot be read is replaced by that one.
    Expected<Instance> update(const std::filesystem::path& folder, const RecordChange& change,
                              const std::optional<Instance>& if_unreadable = std::nullopt);
    // The same, then, still under the lock, `after_write` for the folder's other files that follow
    // the record. Its failure is the update's; the record stays written.
    using AfterWrite = std::function<Expected<void>()>;
    Expected<Instance> update(const std::filesystem::path& folder, const RecordChange& change,
                              const AfterWrite& after_write);
    // The same for the instance with this id (load_instance).
    Expected<Instance> update(const AppHandle& app, std::string_view id, const RecordChange& change);
    // Under the folder's lock: reads its record, lets `change` alter it, then replaces `files` (the
    // folder's other files that go with the change) and, last, the record as one change
    // (host::replace_together): a failure at any of them leaves them all as they were. Fails with
    // the read's failure, with `change`'s (nothing is written), or with the first failed write.
    Expected<Instance> update_with_files(const std::filesystem::path& folder, const RecordChange& change,
                                         std::vector<host::FileReplacement> files);

    // Removes the stale temporaries (host::remove_stale_temporaries) of the folder's
    // "instance.json". Every failure is ignored.
    static void remove_stale_temporaries(const std::filesystem::path& folder);

private:
    // The default instance is made on an empty folder only, as a creation makes it.
    friend Expected<void> ensure_default_instance(const AppHandle& app);

    // Makes the instance's own folders (instance_own_folders) in its folder, with their parents,
    // and writes its record; the first failure ends it.
    static Expected<void> make_instance(const std::filesystem::path& folder, const Instance& instance);

    // Writes the pretty record to "instance.json" in the (existing) folder, through a temporary
    // file moved over it, so a failed write leaves the old record whole. Holds no lock: only the
    // store's own operations, which hold the ones they need, call it.
    static Expected<void> write_record(const std::filesystem::path& folder, const Instance& instance);
    Expected<Instance> update_locked(const std::filesystem::path& folder, const RecordChange& change,
                                     const std::optional<Instance>& if_unreadable, const AfterWrite& after_write);
    // The folder's record, read (or `if_unreadable`) and changed; its lock is the caller's.
    static Expected<Instance> changed_record(const std::filesystem::path& folder, const RecordChange& change,
                                             const std::optional<Instance>& if_unreadable);

    std::mutex creation_;
    KeyedLocks folders_;
};

}  // namespace hadrel
