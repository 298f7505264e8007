#pragma once
// The command names and their handlers. Each command group adds its own handlers.

#include <array>
#include <cstddef>
#include <string_view>

#include "commands/command.hpp"

namespace hadrel::commands {

inline constexpr std::array kCommandNames = {
    "get_settings",    "save_settings",   "list_instances",      "create_instance",  "update_instance_version",
    "get_profile",     "list_accounts",   "add_account",         "set_username",     "select_account",
    "remove_account",  "list_versions",   "get_system_info",     "get_prerequisites", "detect_java",
    "download_java",   "install_vcredist", "launch_game",        "cancel_launch",    "modrinth_search",
    "modrinth_install", "list_mods",      "delete_mod",          "get_modloader",    "install_modloader",
    "uninstall_modloader",
};

// The place of a name in kCommandNames; kCommandNames.size() for a name not listed.
constexpr std::size_t command_index(std::string_view name) {
    for (std::size_t i = 0; i < kCommandNames.size(); ++i)
        if (kCommandNames[i] == name) return i;
    return kCommandNames.size();
}

// A listed command name, checked where the program is compiled: a name that kCommandNames does
// not hold does not compile.
class CommandName {
public:
    consteval CommandName(const char* name) : index_(command_index(name)) {
        if (index_ == kCommandNames.size()) throw "not a listed command name";
    }
    constexpr std::size_t index() const { return index_; }

private:
    std::size_t index_;
};

class CommandTable {
public:
    CommandTable();
    // Routes the listed name to the handler.
    void set(CommandName name, Handler handler) { handlers_[name.index()] = handler; }
    // The handler of a known name (one not built yet refuses with "Command {} is not available yet"),
    // or nullptr for an unknown name.
    Handler find(std::string_view name) const;

private:
    std::array<Handler, kCommandNames.size()> handlers_{};
};

// The table with every command group's handlers.
const CommandTable& command_table();

// Each group registers its commands (one file per group under src/commands/).
void add_settings_commands(CommandTable& table);
void add_auth_commands(CommandTable& table);
void add_instance_commands(CommandTable& table);
void add_version_commands(CommandTable& table);
void add_system_commands(CommandTable& table);
void add_system_fact_commands(CommandTable& table);
void add_launch_commands(CommandTable& table);
void add_mod_commands(CommandTable& table);
void add_modloader_commands(CommandTable& table);

}  // namespace hadrel::commands
