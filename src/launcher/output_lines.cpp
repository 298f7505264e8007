#include "launcher/output_lines.hpp"

#include <cstdint>

#include <unicode/utf8.h>

namespace hadrel {
namespace {

// A line that ended at a line feed also loses one carriage return before it.
void hand_over(std::string_view raw, bool ended_by_lf, const LineSplitter::LineFn& on_line) {
    if (ended_by_lf && raw.ends_with('\r')) raw.remove_suffix(1);
    on_line(lossy_utf8(raw));
}

}  // namespace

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

void LineSplitter::feed(std::string_view bytes, const LineFn& on_line) {
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n')) {
        if (pending_.empty()) {
            hand_over(bytes.substr(0, lf), true, on_line);
        } else {
            pending_.append(bytes.substr(0, lf));
            hand_over(pending_, true, on_line);
            pending_.clear();
        }
        bytes.remove_prefix(lf + 1);
    }
    pending_.append(bytes);
}

void LineSplitter::finish(const LineFn& on_line) {
    if (pending_.empty()) return;
    hand_over(pending_, false, on_line);
    pending_.clear();
}

}  // namespace hadrel
