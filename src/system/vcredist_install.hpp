#pragma once
// Downloads the Visual C++ runtime installer, checks its signature and starts it quietly.

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "net/http_client.hpp"

namespace hadrel {

struct SignatureCheck {
    std::function<std::expected<void, std::string>(const std::filesystem::path&)> verify;
    // Why the check can never pass here (in Russian): then nothing is downloaded at all.
    std::optional<std::string> unavailable;
};

// The system's check that the file is signed by Microsoft Corporation.
SignatureCheck system_signature_check();

// The record "game-log" gets once the installer runs, keys in alphabetical order.
std::string vcredist_started_record(const std::string& timestamp);

// The Visual C++ runtime's installs, one at a time: another call must not replace the installer
// between this call's signature check and its start. The program's one lives in AppState.
class VcRedistInstaller {
public:
    // Fetches "{base_url}/vs/17/release/vc_redist.x64.exe" through `client` into the app data
    // directory's "runtime" folder, checks it with `check` and starts it quietly, detached.
    Expected<void> install(const AppHandle& app, const net::HttpClient& client, std::string_view base_url,
                           const SignatureCheck& check);

private:
    std::mutex one_at_a_time_;
};

}  // namespace hadrel
