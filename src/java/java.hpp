#pragma once
// Finding a Java runtime on the machine: the probe of one executable ("-version"), the rule that
// reads a major version from its first line, the ordered candidate list and the search over it.
// Nothing here writes a file, logs or keeps state between calls.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/settings.hpp"
#include "base/error.hpp"
#include "host/platform.hpp"
#include "host/process.hpp"
#include "json/json.hpp"

namespace hadrel {

// One java executable that answered the probe.
struct JavaCandidate {
    std::filesystem::path executable;  // exactly as probed: absolute, relative or a bare name
    std::string version;               // the probe's first line, trimmed
    std::uint32_t major = 0;

    friend bool operator==(const JavaCandidate&, const JavaCandidate&) = default;
};

// A Java runtime as the commands report it.
struct JavaInfo {
    std::string path;  // parts of the path that are not UTF-8 become U+FFFD
    std::string version;
    std::uint32_t major = 0;

    static constexpr std::string_view json_name = "JavaInfo";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("path", &JavaInfo::path), field("version", &JavaInfo::version),
                          field("major", &JavaInfo::major)};
    }
    friend bool operator==(const JavaInfo&, const JavaInfo&) = default;
};

JavaInfo to_java_info(JavaCandidate candidate);

// {"executable","version","major"}, compact; none when the path is not valid UTF-8.
std::optional<std::string> java_candidate_json(const JavaCandidate& candidate);

// The major version in a probe's first line; none when the line gives none.
std::optional<std::uint32_t> parse_java_version(std::string_view line);

// A probe that has not ended by then is killed and yields nothing.
inline constexpr std::chrono::milliseconds kProbeTimeLimit{15'000};

// "<executable> -version": output to the null device, error stream piped, no console window.
host::ProcessSpec java_probe_spec(const std::filesystem::path& executable);

// Runs java_probe_spec and reads the first line of its error stream that is not a JVM notice
// ("Picked up ..."). Every failure, a program that outlives the limit, and a stop request (which
// kills the program at once) yield nothing.
std::optional<JavaCandidate> probe_java(const std::filesystem::path& executable,
                                        std::chrono::milliseconds limit = kProbeTimeLimit, std::stop_token stop = {});

// The environment the candidate list is built from, read once.
struct JavaEnvironment {
    std::optional<std::string> java_home;                    // JAVA_HOME as text; none when unset or not Unicode
    std::optional<std::string> path;                         // PATH likewise
    std::optional<std::filesystem::path> program_files;      // ProgramFiles, as it is
    std::optional<std::filesystem::path> program_files_x86;  // ProgramFiles(x86), as it is
};

JavaEnvironment read_java_environment();

// Where vendors install runtimes: on Windows the program folders' "Java", "Eclipse Adoptium",
// "Microsoft", "Amazon Corretto" and "Zulu" and the 32-bit program folder's "Java"; on Linux the
// distribution's folder of runtimes.
std::vector<std::filesystem::path> java_vendor_roots(const host::TargetPlatform& platform, const JavaEnvironment& env);

// Everything a search depends on besides the settings.
struct JavaSearchInputs {
    const host::TargetPlatform* platform = &host::current_platform();
    JavaEnvironment env;
    std::vector<std::filesystem::path> vendor_roots;
    std::chrono::milliseconds probe_limit = kProbeTimeLimit;
};

// This machine's inputs, read now.
JavaSearchInputs current_java_search_inputs();

// The candidates in search order, built whole before any probe: the user's own path when the
// automatic choice is off and the path is not blank; else JAVA_HOME's bin, each PATH entry, the
// vendor folders' entries named with "jdk", "jre" or "graal", and last the bare executable name.
std::vector<std::filesystem::path> java_candidates(const Settings& settings, const JavaSearchInputs& inputs);

// Whether two candidate paths name the same file by their components (on Windows "\" and "/"
// both separate; letter case counts).
bool same_java_path(const host::TargetPlatform& platform, const std::filesystem::path& a,
                    const std::filesystem::path& b);

// The first candidate, probed one after another and each path once, whose major is at least the
// required one; "JAVA_NOT_FOUND" otherwise.
Expected<JavaCandidate> search_java(const Settings& settings, std::uint32_t required_major,
                                    const JavaSearchInputs& inputs);
Expected<JavaCandidate> search_java(const Settings& settings, std::uint32_t required_major);

// The same search, begun before the required major is known: `required` is asked (and may wait)
// only once a candidate has answered its probe; none from it, or a stop request, ends the search
// with "CANCELLED" (a probe running is killed).
using RequiredMajor = std::function<std::optional<std::uint32_t>()>;
Expected<JavaCandidate> search_java(const Settings& settings, const RequiredMajor& required,
                                    const JavaSearchInputs& inputs, std::stop_token stop);

}  // namespace hadrel
