#pragma once
// Game output cut into lines: a line ends at a line feed, which is removed together with one
// carriage return right before it; bytes after the last line feed form a last line at the end of
// the stream (a carriage return there stays). A line longer than kMaxLineBytes is handed over in
// pieces of at most that many bytes, cut between characters, each as a line of its own (only the
// last one loses a carriage return), so no line is held whole however long. Bytes that are not
// UTF-8 (a JVM on a Windows with a legacy code page writes one to its pipes) become U+FFFD, so
// such a line is still forwarded and the rest of the stream with it.

#include <concepts>
#include <cstddef>
#include <expected>
#include <functional>
#include <span>

#include "util/utf8.hpp"
#include <string>
#include <string_view>
#include <system_error>

namespace hadrel {

inline constexpr std::size_t kMaxLineBytes = 1u << 20;

class LineSplitter {
public:
    using LineFn = std::function<void(std::string line)>;

    // Hands every line completed by these bytes to `on_line`.
    void feed(std::string_view bytes, const LineFn& on_line);
    // At the end of the stream: the bytes after the last line feed, if any, as a last line.
    void finish(const LineFn& on_line);

private:
    // Hands over pieces from the front of pending_ while it holds more than a line may.
    void cut_long(bool line_continues, const LineFn& on_line);

    std::string pending_;
};

// Anything read like a pipe: up to buffer.size() bytes, 0 at the end of the stream.
template <class Source>
concept ByteSource = requires(Source& source, std::span<char> buffer) {
    { source.read(buffer) } -> std::same_as<std::expected<std::size_t, std::error_code>>;
};

inline constexpr std::size_t kOutputBufferSize = 8192;

// Reads the source until its end or a read error, handing over each line. After a read error the
// unfinished last line is dropped.
template <ByteSource Source>
void read_lines(Source& source, const LineSplitter::LineFn& on_line) {
    LineSplitter splitter;
    char buffer[kOutputBufferSize];
    for (;;) {
        const auto got = source.read(std::span<char>(buffer, sizeof buffer));
        if (!got) return;
        if (*got == 0) break;
        splitter.feed(std::string_view(buffer, *got), on_line);
    }
    splitter.finish(on_line);
}

}  // namespace hadrel
