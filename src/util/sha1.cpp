/*
 * Computes SHA-1 digests through OpenSSL's EVP interface and compares hex digests. Sha1 owns one
 * EVP context set up in its constructor; update feeds bytes into it, and hex finalises the digest
 * and renders it as lowercase hex. file_sha1_hex streams a file through one Sha1 in fixed-size
 * chunks and stops at the first read error.
 */
#include "util/sha1.hpp"

#include <openssl/evp.h>

#include <vector>

#include "host/file_reader.hpp"

namespace hadrel {

struct Sha1::State {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    // If this allocation fails, every method skips its OpenSSL call, and hex then returns an empty
    // string because length stays 0.
    std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};
};

Sha1::Sha1() : state_(std::make_unique<State>()) {
    // Neither call fails for SHA-1 short of running out of memory, where there is nothing to report.
    if (state_->ctx) EVP_DigestInit_ex(state_->ctx.get(), EVP_sha1(), nullptr);
}

Sha1::~Sha1() = default;

void Sha1::update(std::string_view bytes) {
    if (state_->ctx) EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size());
}

std::string Sha1::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (state_->ctx) EVP_DigestFinal_ex(state_->ctx.get(), digest, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high nibble comes first, so byte 0xA5 becomes "a5".
        out.push_back(kDigits[digest[i] >> 4]);
        out.push_back(kDigits[digest[i] & 0x0f]);
    }
    return out;
}

bool sha1_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only ASCII A to Z are folded, which lets an uppercase and a lowercase hex digest of the same
    // bytes compare equal.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

Expected<std::string> file_sha1_hex(const std::filesystem::path& path) {
    auto reader = host::FileReader::open(path);
    if (!reader) return std::unexpected(reader.error());
    Sha1 sha1;
    // A 256 KiB buffer bounds memory whatever the file's size.
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        auto n = reader->read(buffer);
        if (!n) return std::unexpected(n.error());
        // A zero-byte read ends the loop, so an empty file gives the digest of no bytes.
        if (*n == 0) return sha1.hex();
        sha1.update(std::string_view(buffer.data(), *n));
    }
}

}  // namespace hadrel
