#pragma once
// Keeps a secret readable only by the same user on the same machine. On Windows this is the
// user's data protection facility; on Linux our own stand-in with the same promise: AES-256-GCM
// under a random per-user key in a file only the user can read, outside the app data directory,
// so a copied app data directory cannot be read elsewhere.
//
// The stored text is "hadrel-protected:v1:" followed by Base64, which no plain token looks like.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace hadrel::host {

class DataProtection {
public:
    // The current user's protection; key_dir is where the Linux key lives (ignored on Windows).
    explicit DataProtection(std::filesystem::path key_dir) : key_dir_(std::move(key_dir)) {}
    // Always available: where the Linux key folder is unknown (no HOME, no XDG_CONFIG_HOME) only
    // protect() fails, so settings without a token never depend on it.
    static DataProtection for_current_user();

    static bool is_protected_text(std::string_view stored);

    // The protected text of a secret; the key is created on first use, and replaced by a new one
    // when it cannot be read (texts sealed with the old key could not be read anyway).
    Expected<std::string> protect(std::string_view secret) const;
    // The secret, or nothing when the text cannot be unprotected here (another user or machine,
    // a damaged text, no key).
    std::optional<std::string> unprotect(std::string_view stored) const;

    // Removes what a creation of the Linux key that was killed in the middle left in the key
    // folder ("data-protection.key.new" and a process id), by the rule of
    // host::remove_stale_files. Nothing to do on Windows. Every failure is ignored.
    void remove_stale_temporaries() const;

private:
    std::filesystem::path key_dir_;  // empty: unknown
};

}  // namespace hadrel::host
