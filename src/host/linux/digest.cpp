#include "host/digest.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace hadrel::host {

struct Digest::State {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};
};

Digest::Digest(DigestAlgorithm algorithm) : state_(std::make_unique<State>()) {
    // Initialising fails for these digests only when memory runs out.
    if (state_->ctx)
        EVP_DigestInit_ex(state_->ctx.get(), algorithm == DigestAlgorithm::sha1 ? EVP_sha1() : EVP_sha256(),
                          nullptr);
}

Digest::~Digest() = default;

void Digest::update(std::string_view bytes) {
    if (state_->ctx) EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size());
}

std::vector<std::uint8_t> Digest::finish() {
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!state_->ctx || EVP_DigestFinal_ex(state_->ctx.get(), digest.data(), &length) != 1) length = 0;
    digest.resize(length);
    return digest;
}

Expected<void> fill_random(std::span<std::uint8_t> out) {
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
        char text[256] = "the random source failed";
        if (const unsigned long code = ERR_get_error(); code != 0) ERR_error_string_n(code, text, sizeof text);
        ERR_clear_error();
        return std::unexpected(new_launcher_error(ErrorCode::io_error, text));
    }
    return {};
}

}  // namespace hadrel::host
