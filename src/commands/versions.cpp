#include "commands/command_table.hpp"

namespace hadrel::commands {

void add_version_commands(CommandTable&) {}

}  // namespace hadrel::commands
