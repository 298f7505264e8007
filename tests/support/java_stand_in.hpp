#pragma once
// Small scripts that stand in for java executables in the probe and search tests.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/script_file.hpp"

namespace hadrel::testing {

// <home>/bin/java answering "-version" with `line` on its error stream; each run appends the
// program's path to `log` when one is given.
inline std::filesystem::path java_stand_in(const std::filesystem::path& home, std::string_view line,
                                           const std::filesystem::path& log = {}) {
    std::string body;
    if (!log.empty()) body += "echo \"$0\" >> '" + log.string() + "'\n";
    // Builtins only: a test may leave PATH empty.
    std::string quoted;
    for (const char c : line) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    body += "printf '%s\\n' '" + quoted + "' >&2\n";
    return write_script(home / "bin" / "java", body);
}

}  // namespace hadrel::testing
