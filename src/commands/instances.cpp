#include "commands/command_table.hpp"

namespace hadrel::commands {

void add_instance_commands(CommandTable&) {}

}  // namespace hadrel::commands
