#include "commands/command_table.hpp"

namespace hadrel::commands {

void add_system_commands(CommandTable&) {}

}  // namespace hadrel::commands
