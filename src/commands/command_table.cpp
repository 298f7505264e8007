#include "commands/command_table.hpp"

#include <algorithm>
#include <cstdlib>

namespace hadrel::commands {
namespace {

Answer not_available(CommandContext& ctx) {
    return std::unexpected(Failure(Refusal{fmt::format("Command {} is not available yet", ctx.name)}));
}

std::size_t index_of(std::string_view name) {
    // Every name is 9 to 23 bytes long and none has 18, 20, 21 or 22: any other length is unknown at once.
    const std::size_t n = name.size();
    if (n < 9 || n > 23 || n == 18 || n == 20 || n == 21 || n == 22) return kCommandNames.size();
    const auto it = std::find(kCommandNames.begin(), kCommandNames.end(), name);
    return static_cast<std::size_t>(it - kCommandNames.begin());
}

}  // namespace

CommandTable::CommandTable() { handlers_.fill(&not_available); }

void CommandTable::set(std::string_view name, Handler handler) {
    const std::size_t i = index_of(name);
    if (i == kCommandNames.size()) std::abort();  // a programming error: only the 26 names are routed
    handlers_[i] = handler;
}

Handler CommandTable::find(std::string_view name) const {
    const std::size_t i = index_of(name);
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
