// The ordered list of java executables a search probes, and when two of them are the same path.

#include <set>

#include <fmt/format.h>

#include "host/environment.hpp"
#include "host/path_list.hpp"
#include "host/path_text.hpp"
#include "java/java.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;
using Native = fs::path::string_type;

bool is_windows(const host::TargetPlatform& platform) {
    return platform.os_name == host::kWindows.os_name;
}

bool is_separator(const host::TargetPlatform& platform, fs::path::value_type c) {
    return c == '/' || (is_windows(platform) && c == '\\');
}

bool is_drive(const Native& text) {
    if (text.size() < 2 || text[1] != ':') return false;
    const auto c = text[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// `base` and one more name, joined with the platform's separator (a bare drive "C:" takes none,
// and an empty base gives the name alone), so Windows values read the same on every build.
fs::path join(const host::TargetPlatform& platform, const fs::path& base, std::string_view name) {
    Native text = base.native();
    const bool bare_drive = is_windows(platform) && text.size() == 2 && is_drive(text);
    if (!text.empty() && !is_separator(platform, text.back()) && !bare_drive)
        text.push_back(is_windows(platform) ? '\\' : '/');
    text += host::path_from_utf8(name).native();
    return fs::path(std::move(text));
}

fs::path executable_in(const host::TargetPlatform& platform, const fs::path& home) {
    return join(platform, join(platform, home, "bin"), platform.java_executable);
}

bool names_a_runtime(const fs::path& name) {
    const std::string text = host::path_to_utf8_lossy(name);
    return text.find("jdk") != std::string::npos || text.find("jre") != std::string::npos ||
           text.find("graal") != std::string::npos;
}

// The entries of a vendor folder in listing order; nothing when it cannot be listed.
void add_vendor_entries(const host::TargetPlatform& platform, const fs::path& root, std::vector<fs::path>& out) {
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (names_a_runtime(it->path().filename())) out.push_back(executable_in(platform, it->path()));
}

// A path's components: a drive, a root, then the names; empty and "." components dropped except
// a "." that starts a relative path.
std::vector<Native> components(const host::TargetPlatform& platform, const Native& text) {
    std::vector<Native> out;
    std::size_t at = 0;
    if (is_windows(platform) && is_drive(text)) {
        out.push_back(text.substr(0, 2));
        at = 2;
    }
    const bool rooted = at < text.size() && is_separator(platform, text[at]);
    if (rooted) out.push_back(Native(1, '/'));
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && !is_separator(platform, text[end])) ++end;
        const Native part = text.substr(at, end - at);
        const bool leading_dot = out.empty() && at == 0 && part.size() == 1 && part[0] == '.';
        if (!part.empty() && (part.size() != 1 || part[0] != '.' || leading_dot)) out.push_back(part);
        at = end + 1;
    }
    return out;
}

}  // namespace

JavaEnvironment read_java_environment() {
    return JavaEnvironment{host::env_text("JAVA_HOME"), host::env_text("PATH"), host::env_path("ProgramFiles"),
                           host::env_path("ProgramFiles(x86)")};
}

std::vector<fs::path> java_vendor_roots(const host::TargetPlatform& platform, const JavaEnvironment& env) {
    std::vector<fs::path> roots;
    if (!is_windows(platform)) {
        roots.emplace_back("/usr/lib/jvm");
        return roots;
    }
    if (env.program_files)
        for (const char* vendor : {"Java", "Eclipse Adoptium", "Microsoft", "Amazon Corretto", "Zulu"})
            roots.push_back(join(platform, *env.program_files, vendor));
    if (env.program_files_x86) roots.push_back(join(platform, *env.program_files_x86, "Java"));
    return roots;
}

JavaSearchInputs current_java_search_inputs() {
    JavaSearchInputs inputs;
    inputs.env = read_java_environment();
    inputs.vendor_roots = java_vendor_roots(*inputs.platform, inputs.env);
    return inputs;
}

std::vector<fs::path> java_candidates(const Settings& settings, const JavaSearchInputs& inputs) {
    const host::TargetPlatform& platform = *inputs.platform;
    if (!settings.javaAuto) {
        const std::string_view own = trim_white_space(settings.javaPath);
        if (!own.empty()) return {host::path_from_utf8(own)};
    }
    std::vector<fs::path> out;
    if (inputs.env.java_home) out.push_back(executable_in(platform, host::path_from_utf8(*inputs.env.java_home)));
    if (inputs.env.path)
        for (const auto& entry : host::split_path_list(*inputs.env.path, platform))
            out.push_back(join(platform, host::path_from_utf8(entry), platform.java_executable));
    for (const auto& root : inputs.vendor_roots) add_vendor_entries(platform, root, out);
    out.push_back(host::path_from_utf8(platform.java_executable));
    return out;
}

bool same_java_path(const host::TargetPlatform& platform, const fs::path& a, const fs::path& b) {
    return components(platform, a.native()) == components(platform, b.native());
}

Expected<JavaCandidate> search_java(const Settings& settings, const RequiredMajor& required,
                                    const JavaSearchInputs& inputs, std::stop_token stop) {
    std::optional<std::uint32_t> required_major;
    std::set<std::vector<Native>> tried;
    for (const auto& candidate : java_candidates(settings, inputs)) {
        if (!tried.insert(components(*inputs.platform, candidate.native())).second) continue;
        auto found = probe_java(candidate, inputs.probe_limit, stop);
        if (stop.stop_requested()) return std::unexpected(launch_cancelled_error());
        if (!found) continue;
        if (!required_major) required_major = required();
        if (!required_major) return std::unexpected(launch_cancelled_error());
        if (found->major >= *required_major) return *found;
    }
    if (!required_major) required_major = required();
    if (!required_major) return std::unexpected(launch_cancelled_error());
    return std::unexpected(new_launcher_error(
        ErrorCode::java_not_found, fmt::format("Не найдена Java {}+. Укажите путь к {} в настройках.", *required_major,
                                               inputs.platform->java_executable)));
}

Expected<JavaCandidate> search_java(const Settings& settings, std::uint32_t required_major,
                                    const JavaSearchInputs& inputs) {
    return search_java(settings, [required_major] { return std::optional(required_major); }, inputs, {});
}

Expected<JavaCandidate> search_java(const Settings& settings, std::uint32_t required_major) {
    return search_java(settings, required_major, current_java_search_inputs());
}

}  // namespace hadrel
