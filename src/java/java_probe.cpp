// One run of "java -version": the first line of its error stream, read within a time limit.

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <string>

#include "host/process.hpp"
#include "java/java.hpp"
#include "json/utf8.hpp"
#include "util/white_space.hpp"

namespace hadrel {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left_until(Clock::time_point deadline) {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds{0});
}

// The bytes of the error stream up to and including its first line feed (all of it when there is
// none). The rest is read and dropped, so the child never blocks on a full pipe. None when the
// stream fails or does not end in time.
std::optional<std::string> read_first_line(host::PipeReader& stream, Clock::time_point deadline) {
    std::string head;
    bool complete = false;
    char buffer[4096];
    for (;;) {
        auto ready = stream.wait_readable(left_until(deadline));
        if (!ready || !*ready) return std::nullopt;
        auto n = stream.read(buffer);
        if (!n) return std::nullopt;
        if (*n == 0) return head;
        if (complete) continue;
        const std::string_view got(buffer, *n);
        const std::size_t feed = got.find('\n');
        head.append(got.substr(0, feed == std::string_view::npos ? got.size() : feed + 1));
        complete = feed != std::string_view::npos;
    }
}

}  // namespace

std::optional<JavaCandidate> probe_java(const std::filesystem::path& executable, std::chrono::milliseconds limit,
                                        std::stop_token stop) {
    const auto deadline = Clock::now() + limit;
    host::ProcessSpec spec;
    spec.program = executable;
    spec.args = {"-version"};
    spec.stdout_mode = host::StdioMode::null;
    spec.stderr_mode = host::StdioMode::pipe;
    spec.kill_on_drop = true;
    auto child = host::Child::start(spec);
    if (!child) return std::nullopt;
    // A stop kills the program, which ends the read and the wait below.
    const std::stop_callback kill_on_stop(stop, [handle = child->handle()] { (void)handle.kill(); });

    std::optional<std::string> head;
    {
        auto stream = child->take_stderr();
        head = read_first_line(*stream, deadline);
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

    const std::string text = json::lossy_utf8(*head);
    if (text.empty()) return std::nullopt;
    std::string_view line = std::string_view(text).substr(0, text.find('\n'));
    if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view version = trim_white_space(line);
    const auto major = parse_java_version(version);
    if (!major) return std::nullopt;
    return JavaCandidate{executable, std::string(version), *major};
}

}  // namespace hadrel
