#include "host/sha1.hpp"

#include <vector>

#include "host/digest.hpp"
#include "host/file_reader.hpp"
#include "util/hex_digit.hpp"

namespace hadrel {

struct Sha1::State {
    host::Digest digest{host::DigestAlgorithm::sha1};
};

Sha1::Sha1() : state_(std::make_unique<State>()) {}

Sha1::~Sha1() = default;

void Sha1::update(std::string_view bytes) { state_->digest.update(bytes); }

std::string Sha1::hex() { return lower_hex(state_->digest.finish()); }

std::string bytes_sha1_hex(std::string_view bytes) {
    Sha1 sha1;
    sha1.update(bytes);
    return sha1.hex();
}

bool sha1_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

Expected<std::string> file_sha1_hex(const std::filesystem::path& path) {
    auto reader = host::FileReader::open(path);
    if (!reader) return std::unexpected(reader.error());
    Sha1 sha1;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        auto n = reader->read(buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return sha1.hex();
        sha1.update(std::string_view(buffer.data(), *n));
    }
}

}  // namespace hadrel
