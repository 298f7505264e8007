#include "json/utf8.hpp"

#include <cstdint>

#include <unicode/utf8.h>

namespace hadrel::json {

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (n - i < len) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    // ICU walks with 32-bit indexes: go through longer texts a window at a time, each window
    // ending early enough that no sequence is cut at its edge.
    constexpr std::size_t kWindow = std::size_t{1} << 30;
    std::string out;
    out.reserve(bytes.size());
    std::size_t base = 0;
    while (base < bytes.size()) {
        const std::size_t rest = bytes.size() - base;
        const bool last = rest <= kWindow;
        const auto size = static_cast<int32_t>(last ? rest : kWindow);
        const int32_t stop = last ? size : size - 4;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data() + base);
        int32_t i = 0;
        while (i < stop) {
            const int32_t start = i;
            UChar32 c = 0;
            U8_NEXT(data, i, size, c);
            if (c < 0)
                out += "\xEF\xBF\xBD";
            else
                out.append(bytes.substr(base + static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
        base += static_cast<std::size_t>(i);
    }
    return out;
}

}  // namespace hadrel::json
