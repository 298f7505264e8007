#include "host/data_protection.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "host/data_dir.hpp"
#include "host/file_io.hpp"
#include "host/linux/errno_error.hpp"
#include "host/linux/folder_sync.hpp"
#include "host/stale_temporaries.hpp"

namespace hadrel::host {
namespace {

constexpr std::string_view kMarker = "hadrel-protected:v1:";
constexpr std::string_view kKeyFileName = "data-protection.key";
// A key being made is written to the key file's name, this and the maker's process id first.
constexpr std::string_view kNewKeyInfix = ".new";
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
using Key = std::array<unsigned char, kKeySize>;

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// Whether the name is one a key being made is written to.
bool is_new_key_name(std::string_view name) {
    const std::string prefix = std::string(kKeyFileName) + std::string(kNewKeyInfix);
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    const std::string_view pid = name.substr(prefix.size());
    return std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Key> read_key(const std::filesystem::path& file) {
    auto bytes = read_file(file);
    if (!bytes || bytes->size() != kKeySize) return std::nullopt;
    Key key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

// The user's key, made on first use: created exclusively with mode 0600 so that two processes
// racing here end up with one key. A key file that does not read as a key (damaged, cut short) is
// replaced: nothing sealed with it can be read any more, and keeping it would block every save.
Expected<Key> load_or_create_key(const std::filesystem::path& dir) {
    const auto file = dir / kKeyFileName;
    if (auto key = read_key(file)) return *key;
    if (auto made = create_dirs(dir); !made) return std::unexpected(made.error());
    ::chmod(dir.c_str(), 0700);
    Key key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "random source failed"));
    const std::filesystem::path temp = file.string() + std::string(kNewKeyInfix) + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(errno_error(errno));
    int err = 0;
    if (::write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
        err = errno != 0 ? errno : EIO;
    else if (::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    // link() fails if another process got there first; then its key is the one, unless what is
    // there is no key, which the new one then replaces.
    if (err == 0 && ::link(temp.c_str(), file.c_str()) != 0) {
        err = errno == EEXIST ? 0 : errno;
        if (err == 0 && !read_key(file) && ::rename(temp.c_str(), file.c_str()) != 0) err = errno;
    }
    ::unlink(temp.c_str());
    if (err != 0) return std::unexpected(errno_error(err));
    // The key's name is in the folder's data: without this a power cut could take the key away
    // after a token sealed with it was saved.
    if (auto synced = sync_folder(dir); !synced) return std::unexpected(synced.error());
    if (auto winner = read_key(file)) return *winner;
    return std::unexpected(new_launcher_error(ErrorCode::io_error, "data protection key is unreadable"));
}

std::string base64(const std::string& raw) {
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> unbase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out(3 * text.size() / 4 + 1, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --size;
    out.resize(size);
    return out;
}

}  // namespace

void DataProtection::remove_stale_temporaries() const {
    if (key_dir_.empty()) return;
    remove_stale_files(key_dir_, [](const std::filesystem::path& name) { return is_new_key_name(name.native()); });
}

DataProtection DataProtection::for_current_user() { return DataProtection(user_secret_dir().value_or(std::filesystem::path())); }

bool DataProtection::is_protected_text(std::string_view stored) { return stored.starts_with(kMarker); }

Expected<std::string> DataProtection::protect(std::string_view secret) const {
    if (key_dir_.empty()) return std::unexpected(new_launcher_error(ErrorCode::path_error, "unknown path"));
    auto key = load_or_create_key(key_dir_);
    if (!key) return std::unexpected(key.error());
    std::string sealed(kNonceSize + secret.size() + kTagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    auto* body = nonce + kNonceSize;
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "random source failed"));
    CipherCtx c;
    int len = 0;
    const bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
                    EVP_EncryptUpdate(c.ctx, body, &len, reinterpret_cast<const unsigned char*>(secret.data()),
                                      static_cast<int>(secret.size())) == 1 &&
                    EVP_EncryptFinal_ex(c.ctx, body + len, &len) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, body + secret.size()) == 1;
    if (!ok) return std::unexpected(new_launcher_error(ErrorCode::parse_error, "data protection failed"));
    return std::string(kMarker) + base64(sealed);
}

std::optional<std::string> DataProtection::unprotect(std::string_view stored) const {
    if (!is_protected_text(stored)) return std::nullopt;
    auto sealed = unbase64(stored.substr(kMarker.size()));
    if (!sealed || sealed->size() < kNonceSize + kTagSize) return std::nullopt;
    if (key_dir_.empty()) return std::nullopt;
    auto key = read_key(key_dir_ / "data-protection.key");
    if (!key) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->data());
    const auto* body = nonce + kNonceSize;
    const std::size_t body_size = sealed->size() - kNonceSize - kTagSize;
    std::string secret(body_size, '\0');
    auto* out = reinterpret_cast<unsigned char*>(secret.data());
    CipherCtx c;
    int len = 0;
    std::array<unsigned char, kTagSize> tag;
    std::copy(body + body_size, body + body_size + kTagSize, tag.begin());
    const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
                    EVP_DecryptUpdate(c.ctx, out, &len, body, static_cast<int>(body_size)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(c.ctx, out + len, &len) == 1;
    if (!ok) return std::nullopt;
    return secret;
}

}  // namespace hadrel::host
