#pragma once
// The one text in which Windows hands a program its arguments, written so that the C runtime's
// parser (CommandLineToArgvW) gives back exactly the arguments we meant. Pure text work, so it is
// tested on every build.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hadrel::host {

// The program in double quotes (its name is read up to the next quote, with no escapes), then
// each argument, separated by one blank: an argument that is empty or holds a blank or a tab is
// quoted, a double quote is escaped with a backslash, and backslashes are doubled where they stand
// before a quote. None when the program holds a double quote or any part holds a NUL.
std::optional<std::string> windows_command_line(std::string_view program, std::span<const std::string> args);

}  // namespace hadrel::host
