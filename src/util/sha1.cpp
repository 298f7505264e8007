#include "util/sha1.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <vector>

namespace hadrel {

struct Sha1::State {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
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
        out.push_back(kDigits[digest[i] >> 4]);
        out.push_back(kDigits[digest[i] & 0x0f]);
    }
    return out;
}

bool sha1_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

Expected<std::string> file_sha1_hex(const std::filesystem::path& path) {
    const auto io_failure = [](int err) {
        return std::unexpected(launcher_error_from_io(std::error_code(err, std::generic_category())));
    };
    // Like every read of ours: never waits on the open, and hashes a regular file only.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return io_failure(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat metadata {};
    if (::fstat(fd, &metadata) != 0) return io_failure(errno);
    if (S_ISDIR(metadata.st_mode)) return io_failure(EISDIR);
    if (!S_ISREG(metadata.st_mode)) return std::unexpected(not_regular_file_error());
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Sha1 sha1;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return io_failure(errno);  // EISDIR for a folder
        }
        sha1.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    return sha1.hex();
}

}  // namespace hadrel
