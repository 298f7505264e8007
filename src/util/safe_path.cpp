/*
 * Reads path texts by Windows rules on every platform and decides whether names and relative paths
 * stay inside a folder. parse_windows_path strips a drive, UNC, verbatim or device prefix with
 * take_component and splits the rest into components. is_plain_file_name judges a single component
 * and calls is_windows_device_name for the device check. The four checks after it all rest on
 * is_plain_file_name, directly or through is_safe_relative_path, so widening it widens each of
 * them.
 */
#include "util/safe_path.hpp"

#include <algorithm>
#include <utility>

#include "util/ascii.hpp"

namespace hadrel {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Takes one component (up to the next separator or the end) off the front of `rest`, and the
// separator after it.
std::string_view take_component(std::string_view& rest) {
    // Stops at the first "/" or "\"; with no separator the whole rest is the component and rest
    // becomes empty. E.g. "a\b" returns "a" and leaves "b", and "a\" returns "a" and leaves "", so
    // a trailing separator adds no component.
    const auto end = std::find_if(rest.begin(), rest.end(), is_separator);
    const std::string_view component(rest.begin(), end);
    rest.remove_prefix(component.size());
    if (!rest.empty()) rest.remove_prefix(1);
    return component;
}

bool starts_with_separator(std::string_view s) { return !s.empty() && is_separator(s.front()); }

// "?" or "." followed by a separator.
bool starts_with_marker(std::string_view s, char marker) { return s.size() >= 2 && s[0] == marker && is_separator(s[1]); }

}  // namespace

bool is_windows_device_name(std::string_view name) {
    // The part before the first dot, without trailing blanks, is what Windows compares.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (equal_ignoring_ascii_case(stem, device)) return true;
    for (std::string_view port : {"COM", "LPT"}) {
        // At least four characters are needed, so a bare "COM" is no device; "COM10" fails below
        // because its number part is two bytes.
        if (stem.size() < 4 || !equal_ignoring_ascii_case(stem.substr(0, 3), port)) continue;
        const std::string_view number = stem.substr(3);
        if (number.size() == 1 && is_ascii_digit(number[0])) return true;
        // Each superscript is a two-byte UTF-8 sequence, so the number part must equal one of them
        // exactly.
        if (number == "\u00b9" || number == "\u00b2" || number == "\u00b3") return true;  // ¹ ² ³
    }
    return false;
}

WindowsPath parse_windows_path(std::string_view text) {
    WindowsPath out;
    std::string_view rest = text;
    // Two leading separators of either kind begin a verbatim, device or UNC prefix.
    if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
        std::string_view after = text.substr(2);
        if (starts_with_marker(after, '?')) {
            out.prefix = PathPrefix::verbatim;
            after.remove_prefix(2);
            // After "\\?\", a "UNC\server\share" form loses its server and share, and a "C:" form
            // loses its drive.
            if (after.size() >= 4 && after.starts_with("UNC") && is_separator(after[3])) {
                after.remove_prefix(4);
                take_component(after);  // server
                take_component(after);  // share
            } else if (after.size() >= 2 && is_ascii_letter(after[0]) && after[1] == ':') {
                after.remove_prefix(2);
            } else {
                // Any other verbatim text loses its first component as part of the prefix.
                take_component(after);
            }
            rest = after;
        } else if (starts_with_marker(after, '.')) {
            out.prefix = PathPrefix::device;
            after.remove_prefix(2);
            take_component(after);
            rest = after;
        } else {
            // A copy is probed so that text lacking a server or a share, such as "//x", keeps
            // prefix none and is split from the start as a rooted path.
            std::string_view probe = after;
            const std::string_view server = take_component(probe);
            const std::string_view share = take_component(probe);
            if (!server.empty() && !share.empty()) {
                out.prefix = PathPrefix::unc;
                rest = probe;
            }
        }
    } else if (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') {
        out.prefix = PathPrefix::drive;
        rest.remove_prefix(2);
    }
    // A drive path is rooted only by a following separator: "C:\x" is rooted, "C:x" is not.
    out.rooted = (out.prefix != PathPrefix::none && out.prefix != PathPrefix::drive) || starts_with_separator(rest);
    while (!rest.empty()) {
        const std::string_view component = take_component(rest);
        // ".." is kept as written and not resolved against the component before it.
        if (component.empty() || component == ".") continue;
        out.components.emplace_back(component);
    }
    return out;
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty()) return false;
    // The explicit length of 4 keeps the NUL byte in the set; a plain literal would end at it.
    if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
    // Windows refuses control characters in names; elsewhere they only disguise a name.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    // True only for names made of dots and blanks alone, which include "." and "..".
    if (name.find_first_not_of(". ") == std::string_view::npos) return false;
    return !is_windows_device_name(name);
}

bool is_portable_file_name(std::string_view name) {
    // is_plain_file_name has already refused an empty name, so back() always has a character.
    return is_plain_file_name(name) && name.back() != '.' && name.back() != ' ';
}

std::optional<std::string> last_plain_component(std::string_view name) {
    WindowsPath parsed = parse_windows_path(name);
    // Only the last component is judged, so "../x.jar" still gives "x.jar".
    if (parsed.components.empty() || !is_plain_file_name(parsed.components.back())) return std::nullopt;
    return std::move(parsed.components.back());
}

bool is_safe_relative_path(std::string_view path) {
    // The length of 2 keeps NUL in the set. A colon anywhere refuses drive prefixes and stream
    // names before any component is looked at.
    if (path.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos) return false;
    // This also refuses UNC, verbatim and device texts, since each begins with a separator.
    if (starts_with_separator(path)) return false;
    bool any = false;
    while (!path.empty()) {
        const std::string_view component = take_component(path);
        if (component.empty() || component == ".") continue;
        if (!is_plain_file_name(component)) return false;
        any = true;
    }
    // A text of only empty and "." components, such as "" or "./", leaves any false.
    return any;
}

std::optional<std::filesystem::path> join_safe_relative(const std::filesystem::path& base, std::string_view relative) {
    if (!is_safe_relative_path(relative)) return std::nullopt;
    std::filesystem::path out = base;
    // Safe text has neither a colon nor a leading separator, so it has no prefix and parses into
    // exactly the components checked above.
    for (const std::string& component : parse_windows_path(relative).components) out /= component;
    return out;
}

std::optional<std::string_view> relative_below(std::string_view folder, std::string_view path) {
    // A raw byte prefix is not enough: folder "C:\a" and path "C:\ab\x" pass here, but the
    // separator check below refuses them.
    if (folder.empty() || !path.starts_with(folder)) return std::nullopt;
    std::string_view rest = path.substr(folder.size());
    // "/" or "C:\" already ends in its separator.
    if (!is_separator(folder.back())) {
        if (!starts_with_separator(rest)) return std::nullopt;
        rest.remove_prefix(1);
    }
    // This also refuses an empty rest, so a path equal to the folder is not below it.
    if (!is_safe_relative_path(rest)) return std::nullopt;
    return rest;
}

}  // namespace hadrel
