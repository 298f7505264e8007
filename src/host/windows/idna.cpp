#include "host/idna.hpp"

#include <windows.h>
#include <winnls.h>

#include "host/windows/wide_text.hpp"
#include "util/utf8.hpp"

namespace hadrel::host {

// The system's IDNA (IDNA 2008 with the UTS #46 mappings on Windows 8 and later). Unlike the
// URL Standard's processing it also applies the DNS length limits.
std::optional<std::string> idna_to_ascii(std::string_view domain) {
    if (!is_valid_utf8(domain)) return std::nullopt;
    const std::wstring wide = widen(domain);
    const int n = ::IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring ascii(static_cast<std::size_t>(n), L'\0');
    if (::IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), ascii.data(), n) != n) return std::nullopt;
    return narrow(ascii);
}

}  // namespace hadrel::host
