#include "commands/command_table.hpp"

namespace hadrel::commands {

void add_modloader_commands(CommandTable&) {}

}  // namespace hadrel::commands
