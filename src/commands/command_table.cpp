#include "commands/command_table.hpp"

namespace hadrel::commands {
namespace {

Answer not_available(CommandContext& ctx) {
    return std::unexpected(Failure(Refusal{fmt::format("Command {} is not available yet", ctx.name)}));
}

}  // namespace

CommandTable::CommandTable() { handlers_.fill(&not_available); }

Handler CommandTable::find(std::string_view name) const {
    const std::size_t i = command_index(name);
    return i == kCommandNames.size() ? nullptr : handlers_[i];
}

const CommandTable& command_table() {
    static const CommandTable table = [] {
        CommandTable t;
        add_settings_commands(t);
        add_auth_commands(t);
        add_instance_commands(t);
        add_version_commands(t);
        add_system_commands(t);
        add_system_fact_commands(t);
        add_launch_commands(t);
        add_mod_commands(t);
        add_modloader_commands(t);
        return t;
    }();
    return table;
}

}  // namespace hadrel::commands
