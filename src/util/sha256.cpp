/*
 * Hashes a byte string with SHA-256 in one pass and returns the digest as lowercase hex.
 */
#include "util/sha256.hpp"

#include "host/digest.hpp"
#include "util/hex_digit.hpp"

namespace hadrel {

std::string sha256_hex(std::string_view bytes) {
    host::Digest digest(host::DigestAlgorithm::sha256);
    digest.update(bytes);
    return lower_hex(digest.finish());
}

}  // namespace hadrel
