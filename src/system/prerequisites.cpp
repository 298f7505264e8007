#include "system/prerequisites.hpp"

#include <array>

#include "util/utf8.hpp"
#include "util/white_space.hpp"

namespace hadrel {

host::ProcessSpec powershell_spec(std::string_view script) {
    host::ProcessSpec spec;
    spec.program = "powershell";
    spec.args = {"-NoProfile", "-NonInteractive", "-Command", std::string(script)};
    spec.stdin_mode = host::StdioMode::null;
    spec.stdout_mode = host::StdioMode::pipe;
    spec.stderr_mode = host::StdioMode::null;
    spec.creation_flags = host::kCreateNoWindow;
    spec.kill_on_drop = true;
    return spec;
}

std::optional<std::string> run_for_output(const host::ProcessSpec& spec, std::chrono::milliseconds limit) {
    auto child = host::Child::start(spec);
    if (!child) return std::nullopt;
    auto out = child->take_stdout();
    if (!out) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto remaining = [&] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    std::string output;
    std::array<char, 8192> buf;
    for (;;) {
        auto ready = out->wait_readable(remaining());
        if (!ready || !*ready) {
            (void)child->kill();
            return std::nullopt;
        }
        auto n = out->read(buf);
        if (!n) return std::nullopt;
        if (*n == 0) break;
        output.append(buf.data(), *n);
    }
    auto status = child->wait_for(remaining());
    if (!status || !*status) {
        (void)child->kill();
        return std::nullopt;
    }
    return output;
}

std::string run_powershell(std::string_view script, std::chrono::milliseconds limit) {
    auto output = run_for_output(powershell_spec(script), limit);
    if (!output) return "";
    return std::string(trim_white_space(lossy_utf8(*output)));
}

bool probe_webview2(std::chrono::milliseconds limit) {
    auto output = run_for_output(powershell_spec(kWebView2Script), limit);
    return output && lossy_utf8(*output).find("yes") != std::string::npos;
}

Prerequisites check_prerequisites_with_powershell(std::chrono::milliseconds limit) {
    Prerequisites p;
    p.vcredistVersion = run_powershell(kVcRedistScript, limit);
    p.vcredist = vcredist_version_ok(p.vcredistVersion);
    p.gpu = gpu_from_query(run_powershell(kGpuScript, limit));
    p.webview2 = probe_webview2(limit);
    return p;
}

}  // namespace hadrel
