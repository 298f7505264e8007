/*
 * Parses the small text forms of installer steps character by character. Token replacement handles
 * escapes, quoted literals and {KEY} lookups. An argument that is wholly "[descriptor]" becomes a
 * path under the libraries folder. A jar manifest's main section is scanned for Main-Class.
 * Malformed patterns become parse errors that quote the whole input.
 */
#include "loaders/installer_values.hpp"

#include <fmt/format.h>

#include "host/path_text.hpp"
#include "util/safe_path.hpp"
#include "util/white_space.hpp"
#include "versions/maven.hpp"

namespace hadrel {
namespace {

LauncherError pattern_error(std::string_view text, std::string_view why) {
    return new_launcher_error(ErrorCode::parse_error, fmt::format("Шаг установщика: {} в «{}»", why, text));
}

}  // namespace

Expected<std::string> replace_installer_tokens(std::string_view text, const InstallerValues& values) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\\') {
            if (at + 1 == text.size()) return std::unexpected(pattern_error(text, "«\\» в конце"));
            out += text[++at];
            continue;
        }
        if (c != '{' && c != '\'') {
            out += c;
            continue;
        }
        // Inside braces or quotes a backslash still escapes, so the inner text can hold the
        // closing character; there is no nesting, and the first unescaped closer ends the span.
        const char close = c == '{' ? '}' : '\'';
        std::string inner;
        bool closed = false;
        for (++at; at < text.size(); ++at) {
            const char d = text[at];
            if (d == '\\') {
                if (at + 1 == text.size()) return std::unexpected(pattern_error(text, "«\\» в конце"));
                inner += text[++at];
            } else if (d == close) {
                closed = true;
                break;
            } else {
                inner += d;
            }
        }
        if (!closed) return std::unexpected(pattern_error(text, fmt::format("незакрытая «{}»", c)));
        // Quoted text is copied as is and never looked up: "'{A}'" yields "{A}".
        if (c == '\'') {
            out += inner;
            continue;
        }
        const auto value = values.find(inner);
        if (value == values.end()) return std::unexpected(pattern_error(text, fmt::format("неизвестный ключ {}", inner)));
        out += value->second;
    }
    return out;
}

Expected<std::filesystem::path> installer_library_path(std::string_view descriptor,
                                                       const std::filesystem::path& libraries_dir) {
    const auto relative = maven_path(descriptor);
    std::optional<std::filesystem::path> path;
    // A descriptor that maven_path rejects and one whose path join_safe_relative rejects both end
    // in the same parse error.
    if (relative) path = join_safe_relative(libraries_dir, *relative);
    if (!path)
        return std::unexpected(new_launcher_error(ErrorCode::parse_error,
                                                  fmt::format("Шаг установщика: недопустимая библиотека «{}»", descriptor)));
    return std::move(*path);
}

Expected<std::string> resolve_installer_argument(std::string_view argument, const std::filesystem::path& libraries_dir,
                                                 const InstallerValues& values) {
    // Only an argument that both starts with "[" and ends with "]" is a library; "[x" or "a[b]" go
    // through token replacement.
    if (argument.size() >= 2 && argument.front() == '[' && argument.back() == ']') {
        auto path = installer_library_path(argument.substr(1, argument.size() - 2), libraries_dir);
        if (!path) return std::unexpected(path.error());
        return path_text(*path);
    }
    return replace_installer_tokens(argument, values);
}

std::optional<std::string> manifest_main_class(std::string_view manifest) {
    // Lines end in CRLF, LF or CR; a line starting with a blank continues the one before; the main
    // section ends at the first empty line.
    std::string logical;
    std::optional<std::string> found;
    const auto take = [&] {
        constexpr std::string_view key = "Main-Class:";
        if (!found && logical.starts_with(key)) found = std::string(trim_white_space(logical.substr(key.size())));
        logical.clear();
    };
    std::size_t at = 0;
    // The loop runs once more with at equal to the size, so the last line is still seen; a CRLF
    // pair is skipped as one line ending.
    while (at <= manifest.size()) {
        std::size_t end = manifest.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = manifest.size();
        const std::string_view line = manifest.substr(at, end - at);
        if (end < manifest.size() && manifest[end] == '\r' && end + 1 < manifest.size() && manifest[end + 1] == '\n')
            ++end;
        at = end + 1;
        // A continuation line loses its one leading space and is appended to the pending logical
        // line.
        if (!line.empty() && line.front() == ' ') {
            logical += line.substr(1);
            continue;
        }
        // Each new physical line first closes the pending logical line; only the first Main-Class
        // found is kept, and an empty line ends the main section.
        take();
        if (line.empty()) break;
        logical = line;
    }
    take();
    // A Main-Class key followed only by blanks counts as none.
    if (found && found->empty()) return std::nullopt;
    return found;
}

}  // namespace hadrel
