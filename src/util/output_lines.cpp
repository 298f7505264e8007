#include "util/output_lines.hpp"

#include <cstdint>

namespace hadrel {
namespace {

std::string_view without_final_cr(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// Where to cut a piece of at most `limit` bytes off the front of a longer text: before the
// character the limit falls into, unless no character starts within its last three bytes.
std::size_t piece_end(std::string_view text, std::size_t limit) {
    std::size_t cut = limit;
    while (cut > limit - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 ? limit : cut;
}

}  // namespace

void LineSplitter::cut_long(bool line_continues, const LineFn& on_line) {
    // While the line goes on, a final carriage return may still be the one a line feed removes:
    // it does not count yet.
    const std::size_t held_back = line_continues && pending_.ends_with('\r') ? 1 : 0;
    std::size_t start = 0;
    while (pending_.size() - held_back - start > kMaxLineBytes) {
        const std::size_t end = start + piece_end(std::string_view(pending_).substr(start), kMaxLineBytes);
        on_line(lossy_utf8(std::string_view(pending_).substr(start, end - start)));
        start = end;
    }
    pending_.erase(0, start);
}

void LineSplitter::feed(std::string_view bytes, const LineFn& on_line) {
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n')) {
        const std::string_view part = bytes.substr(0, lf);
        bytes.remove_prefix(lf + 1);
        if (pending_.empty() && without_final_cr(part).size() <= kMaxLineBytes) {
            on_line(lossy_utf8(without_final_cr(part)));
            continue;
        }
        pending_.append(part);
        if (pending_.ends_with('\r')) pending_.pop_back();
        cut_long(false, on_line);
        on_line(lossy_utf8(pending_));
        pending_.clear();
    }
    pending_.append(bytes);
    cut_long(true, on_line);
}

void LineSplitter::finish(const LineFn& on_line) {
    if (pending_.empty()) return;
    cut_long(false, on_line);
    on_line(lossy_utf8(pending_));
    pending_.clear();
}

}  // namespace hadrel
