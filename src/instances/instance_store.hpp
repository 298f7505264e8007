#pragma once
// Game instances: one folder each inside "instances", described by its "instance.json". There is
// no index: every operation reads the folder anew and finds an instance by the id stored in its
// file, never by its folder's name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/app_handle.hpp"
#include "base/error.hpp"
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

// Writes the pretty record to "instance.json" in the (existing) folder, through a temporary file
// moved over it, so a failed write leaves the old record whole.
Expected<void> write_instance_file(const std::filesystem::path& folder, const Instance& instance);

// The folder of the first instance, in listing order, whose stored id has exactly these bytes;
// "INSTANCE_NOT_FOUND" with "Профиль {} не найден". Reads only.
Expected<std::filesystem::path> load_instance(const AppHandle& app, std::string_view id);

// Makes "Hadrel Survival" (id "hadrel-survival") when the instances folder has no entry at all.
Expected<void> ensure_default_instance(const AppHandle& app);

// Ascending by the bytes of the name, stable.
void sort_instances_by_name(std::vector<Instance>& instances);

}  // namespace hadrel
