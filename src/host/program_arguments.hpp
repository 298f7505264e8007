#pragma once
// The arguments a program was started with, as UTF-8.

#include <string>
#include <vector>

namespace hadrel::host {

// Every argument including the program's own name. On Windows they are read from the wide command
// line: main's argv holds them in the ANSI code page, which turns any character outside it (a
// Cyrillic folder name on a Western system) into "?". On Linux they are argv as it is.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace hadrel::host
