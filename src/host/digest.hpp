#pragma once
// Digests and random bytes from the system's cryptography: OpenSSL's libcrypto on Linux,
// Cryptography API: Next Generation (BCrypt) on Windows.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace hadrel::host {

enum class DigestAlgorithm { sha1, sha256 };

// A digest computed as the bytes go by.
class Digest {
public:
    explicit Digest(DigestAlgorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void update(std::string_view bytes);
    // The digest of everything given so far; the digest is finished afterwards. Empty only when
    // the system could not make a digest at all (out of memory), where there is nothing to report.
    std::vector<std::uint8_t> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Fills `out` from the system's cryptographic random source. "IO_ERROR" with the system's text
// when it fails.
Expected<void> fill_random(std::span<std::uint8_t> out);

}  // namespace hadrel::host
