#include "host/data_protection.hpp"

#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>

#include "host/data_dir.hpp"

namespace hadrel::host {
namespace {

constexpr std::string_view kMarker = "hadrel-protected:v1:";

std::string base64(const BYTE* data, DWORD size) {
    DWORD chars = 0;
    if (!CryptBinaryToStringA(data, size, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, nullptr, &chars)) return {};
    std::string out(chars, '\0');
    if (!CryptBinaryToStringA(data, size, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, out.data(), &chars)) return {};
    out.resize(chars);
    return out;
}

std::optional<std::string> unbase64(std::string_view text) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                              nullptr))
        return std::nullopt;
    std::string out(size, '\0');
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE*>(out.data()), &size, nullptr, nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace

void DataProtection::remove_stale_temporaries() const {}

DataProtection DataProtection::for_current_user() { return DataProtection(std::filesystem::path()); }

bool DataProtection::is_protected_text(std::string_view stored) { return stored.starts_with(kMarker); }

Expected<std::string> DataProtection::protect(std::string_view secret) const {
    DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::unexpected(new_launcher_error(ErrorCode::parse_error, "data protection failed"));
    std::string text = std::string(kMarker) + base64(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return text;
}

std::optional<std::string> DataProtection::unprotect(std::string_view stored) const {
    if (!is_protected_text(stored)) return std::nullopt;
    auto sealed = unbase64(stored.substr(kMarker.size()));
    if (!sealed) return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(sealed->size()), reinterpret_cast<BYTE*>(sealed->data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return std::nullopt;
    std::string secret(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return secret;
}

}  // namespace hadrel::host
