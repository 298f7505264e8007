#include "commands/command_table.hpp"

namespace hadrel::commands {

void add_mod_commands(CommandTable&) {}

}  // namespace hadrel::commands
