#pragma once
// Downloads the Visual C++ runtime installer, checks its signature and starts it quietly.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "app/state.hpp"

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

Expected<void> install_vcredist(const AppHandle& app, AppState& state, const SignatureCheck& check);

}  // namespace hadrel
