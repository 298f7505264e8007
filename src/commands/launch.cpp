#include "commands/command_table.hpp"

namespace hadrel::commands {

void add_launch_commands(CommandTable&) {}

}  // namespace hadrel::commands
