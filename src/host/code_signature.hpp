#pragma once
// Checks the code signature of a downloaded program before anything starts it.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hadrel::host {

// Valid, chained to a trusted root and signed by `signer`; otherwise the reason, in Russian.
// Where the system has no such facility the check fails closed: nothing unverified is started.
std::expected<void, std::string> verify_code_signature(const std::filesystem::path& file, std::string_view signer);

// Why this system cannot check code signatures at all (in Russian); nothing where it can. Lets a
// caller fail closed before it fetches a program it could never start.
std::optional<std::string> code_signature_check_unavailable();

}  // namespace hadrel::host
