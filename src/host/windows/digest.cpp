#include "host/digest.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <fmt/format.h>

namespace hadrel::host {
namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

struct Digest::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State() {
        if (hash) ::BCryptDestroyHash(hash);
        if (algorithm) ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Digest::Digest(DigestAlgorithm algorithm) : state_(std::make_unique<State>()) {
    const wchar_t* name = algorithm == DigestAlgorithm::sha1 ? BCRYPT_SHA1_ALGORITHM : BCRYPT_SHA256_ALGORITHM;
    // Opening fails for these digests only when memory runs out; the digest then stays empty.
    if (!succeeded(::BCryptOpenAlgorithmProvider(&state_->algorithm, name, nullptr, 0))) {
        state_->algorithm = nullptr;
        return;
    }
    if (!succeeded(::BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0)))
        state_->hash = nullptr;
}

Digest::~Digest() = default;

void Digest::update(std::string_view bytes) {
    if (!state_->hash) return;
    // BCryptHashData takes a 32-bit length.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::string_view piece = bytes.substr(at, kPiece);
        ::BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(piece.data())),
                         static_cast<ULONG>(piece.size()), 0);
    }
}

std::vector<std::uint8_t> Digest::finish() {
    if (!state_->hash) return {};
    DWORD length = 0;
    ULONG written = 0;
    if (!succeeded(::BCryptGetProperty(state_->hash, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length),
                                       sizeof length, &written, 0)))
        return {};
    std::vector<std::uint8_t> digest(length);
    if (!succeeded(::BCryptFinishHash(state_->hash, digest.data(), length, 0))) digest.clear();
    ::BCryptDestroyHash(state_->hash);
    state_->hash = nullptr;
    return digest;
}

Expected<void> fill_random(std::span<std::uint8_t> out) {
    const NTSTATUS status = ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!succeeded(status))
        return std::unexpected(new_launcher_error(
            ErrorCode::io_error, fmt::format("the random source failed (status 0x{:08x})",
                                             static_cast<std::uint32_t>(status))));
    return {};
}

}  // namespace hadrel::host
