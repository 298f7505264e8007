#include "commands/command_table.hpp"

namespace hadrel::commands {

void add_auth_commands(CommandTable&) {}

}  // namespace hadrel::commands
