#include "host/windows_command_line.hpp"

namespace hadrel::host {
namespace {

void append_argument(std::string& line, std::string_view arg) {
    const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
    if (quote) line += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else {
            // Backslashes count only before a quote: there each one is doubled, and the quote
            // gets one of its own.
            if (c == '"') line.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        line += c;
    }
    if (quote) line.append(backslashes, '\\').push_back('"');
}

}  // namespace

std::optional<std::string> windows_command_line(std::string_view program, std::span<const std::string> args) {
    if (program.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos) return std::nullopt;
    std::string line = "\"";
    line += program;
    line += '"';
    for (const auto& arg : args) {
        if (arg.find('\0') != std::string::npos) return std::nullopt;
        line += ' ';
        append_argument(line, arg);
    }
    return line;
}

}  // namespace hadrel::host
