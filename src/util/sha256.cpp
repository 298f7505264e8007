#include "util/sha256.hpp"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "host/file_reader.hpp"

namespace hadrel {
namespace {

std::string hex_of(const unsigned char* digest, unsigned int length) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex_of(digest, length);
}

Expected<std::string> file_sha256_hex(const std::filesystem::path& path) {
    auto reader = host::FileReader::open(path);
    if (!reader) return std::unexpected(reader.error());
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "SHA-256 unavailable"));
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        auto n = reader->read(buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        EVP_DigestUpdate(context.get(), buffer.data(), *n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return hex_of(digest, length);
}

}  // namespace hadrel
