/*
 * Splits a byte stream that arrives in arbitrary chunks into lines. A partial line waits in
 * pending_ until its line feed arrives or finish is called, and every line is handed on as lossy
 * UTF-8 text.
 */
#include "launch/output_lines.hpp"

#include <cstdint>

namespace hadrel {
namespace {

// A line that ended at a line feed also loses one carriage return before it.
void hand_over(std::string_view raw, bool ended_by_lf, const LineSplitter::LineFn& on_line) {
    if (ended_by_lf && raw.ends_with('\r')) raw.remove_suffix(1);
    on_line(lossy_utf8(raw));
}

}  // namespace

void LineSplitter::feed(std::string_view bytes, const LineFn& on_line) {
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n')) {
        // With nothing pending, the line is handed over straight from the chunk without a copy.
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
    // The final unterminated line keeps any trailing carriage return, since no line feed ended it.
    hand_over(pending_, false, on_line);
    pending_.clear();
}

}  // namespace hadrel
