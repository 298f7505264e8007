#include "host/sha256.hpp"

#include <vector>

#include "host/digest.hpp"
#include "host/file_reader.hpp"
#include "util/hex_digit.hpp"

namespace hadrel {

std::string sha256_hex(std::string_view bytes) {
    host::Digest digest(host::DigestAlgorithm::sha256);
    digest.update(bytes);
    return lower_hex(digest.finish());
}

Expected<std::string> file_sha256_hex(const std::filesystem::path& path) {
    auto reader = host::FileReader::open(path);
    if (!reader) return std::unexpected(reader.error());
    host::Digest digest(host::DigestAlgorithm::sha256);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        auto n = reader->read(buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return lower_hex(digest.finish());
        digest.update(std::string_view(buffer.data(), *n));
    }
}

}  // namespace hadrel
