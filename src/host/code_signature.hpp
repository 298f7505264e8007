#pragma once
// Checks the code signature of a downloaded program before anything starts it.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace hadrel::host {

// Valid, chained to a trusted root and signed by `signer`; otherwise the reason, in Russian.
// Where the system has no such facility the check fails closed: nothing unverified is started.
std::expected<void, std::string> verify_code_signature(const std::filesystem::path& file, std::string_view signer);

}  // namespace hadrel::host
