// Game output cut into lines through a real pipe, and the lossy reading of bytes that are not UTF-8.

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "util/output_lines.hpp"
#include "support/test_pipe.hpp"

namespace hadrel::testing {
namespace {

using Lines = std::vector<std::string>;

// Writes `bytes` into a pipe from another thread, closes it, and reads the lines at this end.
Lines lines_through_pipe(const std::string& bytes) {
    TestPipe pipe;
    std::thread writer(
        [w = std::move(*pipe.writer), &bytes]() mutable { EXPECT_TRUE(w.write_all(bytes).has_value()); });
    pipe.writer.reset();
    Lines lines;
    read_lines(*pipe.reader, [&](std::string line) { lines.push_back(std::move(line)); });
    writer.join();
    return lines;
}

TEST(ReadLines, ThroughARealPipe) {
    const std::string long_line(20000, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        Lines expected;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"only one CR is removed", "a\r\r\n", {"a\r"}},
        {"a lone CR stays", "a\rb\n", {"a\rb"}},
        {"no final LF", "a\nlast", {"a", "last"}},
        {"a final CR without LF stays", "a\r", {"a\r"}},
        {"blank lines are lines", "\n\r\n  \n", {"", "", "  "}},
        {"a line longer than the read buffer", "a\n" + long_line + "\nb\n", {"a", long_line, "b"}},
        {"invalid bytes and more lines",
         "ok\n\xcf\xf0\xe8\xe2\xe5\xf2\r\nnext\n\xff",
         {"ok", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", "next", "\uFFFD"}},
        {"UTF-8 kept", "Мир \xf0\x9f\x8e\xae\n", {"Мир \xf0\x9f\x8e\xae"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_through_pipe(c.bytes), c.expected) << c.what;
}

// A source that hands over its chunks one read at a time, then fails (or ends, with none left to
// fail with); a read after that is counted.
class ScriptedSource {
public:
    ScriptedSource(std::vector<std::string> chunks, bool fails) : chunks_(std::move(chunks)), fails_(fails) {}

    std::expected<std::size_t, std::error_code> read(std::span<char> buffer) {
        if (next_ == chunks_.size()) {
            ++reads_after_the_end_;
            if (fails_) return std::unexpected(std::make_error_code(std::errc::io_error));
            return 0;
        }
        const std::string& chunk = chunks_[next_++];
        EXPECT_LE(chunk.size(), buffer.size());
        std::copy(chunk.begin(), chunk.end(), buffer.begin());
        return chunk.size();
    }
    int reads_after_the_end() const { return reads_after_the_end_; }

private:
    std::vector<std::string> chunks_;
    bool fails_;
    std::size_t next_ = 0;
    int reads_after_the_end_ = 0;
};

// A read error ends the reading: the lines completed before it are handed over, an unfinished last
// line is dropped, and nothing more is read. The end of the stream keeps its last line.
TEST(ReadLines, AReadErrorEndsTheReadingWithoutTheUnfinishedLine) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        bool fails;
        Lines expected;
    };
    const Case cases[] = {
        {"an error at once", {}, true, {}},
        {"an error after whole lines", {"a\n", "b\n"}, true, {"a", "b"}},
        {"an error in the middle of a line", {"a\nhal", "f"}, true, {"a"}},
        {"an error after a carriage return", {"a\r"}, true, {}},
        {"the end in the middle of a line", {"a\nhal", "f"}, false, {"a", "half"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSource source(c.chunks, c.fails);
        Lines lines;
        read_lines(source, [&](std::string line) { lines.push_back(std::move(line)); });
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(source.reads_after_the_end(), 1);
    }
}

// Lines past the limit come in pieces of at most kMaxLineBytes, never cut inside a character.
TEST(ReadLines, OverlongLinesComeInPieces) {
    const std::size_t max = kMaxLineBytes;
    const std::string a_max(max, 'a');
    // Two-byte characters from an odd offset: the limit falls inside one.
    const std::string cyrillic = "x" + [] {
        std::string s;
        for (std::size_t i = 0; i < kMaxLineBytes; ++i) s += "я";
        return s;
    }();
    struct Case {
        const char* what;
        std::string bytes;
        Lines expected;
    };
    const Case cases[] = {
        {"exactly the limit is one line", a_max + "\r\nb\n", {a_max, "b"}},
        {"one byte more", a_max + "z\n", {a_max, "z"}},
        {"two and a half pieces", a_max + a_max + "tail\n", {a_max, a_max, "tail"}},
        {"without a line feed", a_max + a_max + "end", {a_max, a_max, "end"}},
        {"a carriage return before the cut stays in its piece", std::string(max - 1, 'a') + "\r" + "b\r\n",
         {std::string(max - 1, 'a') + "\r", "b"}},
        {"cut between characters", cyrillic + "\n",
         {cyrillic.substr(0, max - 1), cyrillic.substr(max - 1, max), cyrillic.substr(2 * max - 1)}},
    };
    for (const Case& c : cases) {
        const Lines got = lines_through_pipe(c.bytes);
        EXPECT_EQ(got, c.expected) << c.what;
        for (const std::string& line : got) EXPECT_LE(line.size(), max) << c.what;
    }
}

TEST(LineSplitter, LinesAndSequencesCutAcrossChunks) {
    LineSplitter splitter;
    Lines lines;
    const auto keep = [&](std::string line) { lines.push_back(std::move(line)); };
    // "é" split between chunks, CR and LF split between chunks.
    for (std::string_view chunk : {"caf\xc3", "\xa9\r", "\nsecond", " half\n", "tail"}) splitter.feed(chunk, keep);
    EXPECT_EQ(lines, (Lines{"caf\xc3\xa9", "second half"}));
    splitter.finish(keep);
    EXPECT_EQ(lines.back(), "tail");
}

TEST(LossyUtf8, Table) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\xd0\x9c\xd0\xb8\xd1\x80", "Мир"},
        {"a\x80"
         "b",
         "a\uFFFD"
         "b"},
        {"\xc0\xaf", "\uFFFD\uFFFD"},            // overlong
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xe2\x82", "\uFFFD"},                  // cut short at the end
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.expected);
}

}  // namespace
}  // namespace hadrel::testing
