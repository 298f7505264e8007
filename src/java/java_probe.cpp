// One run of "java -version": the first line of its error stream that is not a JVM notice, read
// within a time limit.

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <string>

#include "host/process.hpp"
#include "java/java.hpp"
#include "util/utf8.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left_until(Clock::time_point deadline) {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds{0});
}

// The JVM prints a notice before anything else when options come from the environment
// ("Picked up JAVA_TOOL_OPTIONS: ...", "NOTE: Picked up JDK_JAVA_OPTIONS: ..."); it is no version.
bool is_jvm_notice(std::string_view line) {
    return line.starts_with("Picked up ") || line.starts_with("NOTE: Picked up ");
}

// Where the first line that is not a JVM notice ends (just past its line feed) in the bytes read
// so far; npos while it is not complete.
std::size_t version_line_end(std::string_view text) {
    for (std::size_t start = 0;;) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) return feed;
        if (!is_jvm_notice(text.substr(start, feed - start))) return feed + 1;
        start = feed + 1;
    }
}

// The bytes of the error stream up to and including its first line that is no JVM notice (all of
// it when there is none). The rest is read and dropped, so the child never blocks on a full pipe.
// None when the stream fails, does not end in time or a stop is requested. The stop is looked at
// between short waits: killing the program does not end the stream while a process it started
// (a wrapper script's child) still holds its end.
std::optional<std::string> read_head(host::PipeReader& stream, Clock::time_point deadline, std::stop_token stop) {
    constexpr std::size_t kHeadLimit = 64 * 1024;  // notices are short; a flood is no version
    constexpr std::chrono::milliseconds kStopPoll{50};
    std::string head;
    bool complete = false;
    char buffer[4096];
    for (;;) {
        if (stop.stop_requested()) return std::nullopt;
        const auto left = left_until(deadline);
        auto ready = stream.wait_readable(std::min(left, kStopPoll));
        if (!ready) return std::nullopt;
        if (!*ready) {
            if (left <= kStopPoll) return std::nullopt;
            continue;
        }
        auto n = stream.read(buffer);
        if (!n) return std::nullopt;
        if (*n == 0) return head;
        if (complete) continue;
        head.append(buffer, *n);
        const std::size_t end = version_line_end(head);
        if (end != std::string::npos) head.resize(end);
        complete = end != std::string::npos || head.size() >= kHeadLimit;
    }
}

// The first line that is not a JVM notice: the text up to its line feed, without one carriage
// return before it; a last line without a line feed counts.
std::string_view version_line(std::string_view text) {
    for (;;) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!is_jvm_notice(line)) return line;
        if (feed == std::string_view::npos) return {};
        text.remove_prefix(feed + 1);
    }
}

}  // namespace

host::ProcessSpec java_probe_spec(const std::filesystem::path& executable) {
    host::ProcessSpec spec;
    spec.program = executable;
    spec.args = {"-version"};
    spec.stdout_mode = host::StdioMode::null;
    spec.stderr_mode = host::StdioMode::pipe;
    // A probe from the window must not flash a console window on Windows.
    spec.creation_flags = host::kCreateNoWindow;
    spec.kill_on_drop = true;
    return spec;
}

std::optional<JavaCandidate> probe_java(const std::filesystem::path& executable, std::chrono::milliseconds limit,
                                        std::stop_token stop) {
    const auto deadline = Clock::now() + limit;
    auto child = host::Child::start(java_probe_spec(executable));
    if (!child) return std::nullopt;
    // A stop kills the program, which ends the read and the wait below.
    const std::stop_callback kill_on_stop(stop, [handle = child->handle()] { (void)handle.kill(); });

    std::optional<std::string> head;
    {
        auto stream = child->take_stderr();
        head = read_head(*stream, deadline, stop);
    }
    bool ended = false;
    if (head) {
        const auto status = child->wait_for(left_until(deadline));
        ended = status && status->has_value();
    }
    if (!ended || stop.stop_requested()) {
        // Out of time (or the wait failed): the probe is given up, and the process reaped.
        if (child->kill()) (void)child->wait();
        return std::nullopt;
    }

    const std::string text = lossy_utf8(*head);
    if (text.empty()) return std::nullopt;
    const std::string_view version = trim_white_space(version_line(text));
    const auto major = parse_java_version(version);
    if (!major) return std::nullopt;
    return JavaCandidate{executable, std::string(version), *major};
}

}  // namespace hadrel
