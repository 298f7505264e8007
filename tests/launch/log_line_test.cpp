// The level and source tag guessed from a line of game output.

#include <gtest/gtest.h>

#include "launch/log_line.hpp"

namespace hadrel::testing {
namespace {

// One line of game output and the level and source tag classify_log_line is expected to find in
// it.
struct Case {
    const char* line;
    LogLevel level;
    const char* source;
};

// Per the rows, the source runs from the first "[" up to the next "/" or "[", or to the end of the
// line, so a "]" does not end it. An empty source, or one holding ":", gives "minecraft".
// Upper-case keywords anywhere in the line override the tag: ERROR, FATAL, "Exception" and "Caused
// by:" give error, and WARN beats DEBUG. A level word the code does not know, such as a non-Latin
// one, stays info.
const Case kCases[] = {
    {"[12:34:56] [Render thread/WARN]: Missing sound", LogLevel::warn, "minecraft"},
    {"[12:34:56] [Render thread/INFO]: Setting user: Steve", LogLevel::info, "minecraft"},
    {"[12:34:56] [Render thread/INFO]: Exception in thread", LogLevel::error, "minecraft"},
    {"[main/WARN] something odd", LogLevel::warn, "main"},
    {"[Worker] started", LogLevel::info, "Worker] started"},
    {"[Worker][x] y", LogLevel::info, "Worker]"},
    {"text [Netty/DEBUG] more [other]", LogLevel::debug, "Netty"},
    {"[] closing bracket", LogLevel::info, "] closing bracket"},
    {"[[x] nothing between", LogLevel::info, "minecraft"},
    {"[/WARN] slash first", LogLevel::warn, "minecraft"},
    {"[a:b/c] colon", LogLevel::info, "minecraft"},
    {"[abc", LogLevel::info, "abc"},
    {"no bracket at all", LogLevel::info, "minecraft"},
    {"WARN and ERROR", LogLevel::error, "minecraft"},
    {"java.lang.NullPointerException", LogLevel::error, "minecraft"},
    {"\tCaused by: x", LogLevel::error, "minecraft"},
    {"FATAL crash", LogLevel::error, "minecraft"},
    {"WARNING: deprecated", LogLevel::warn, "minecraft"},
    {"an error occurred", LogLevel::info, "minecraft"},
    {"caused by: lower case", LogLevel::info, "minecraft"},
    {"DEBUG WARN", LogLevel::warn, "minecraft"},
    {"[Render thread/ИНФО] юникод", LogLevel::info, "Render thread"},
};

TEST(ClassifyLogLine, Table) {
    for (const Case& c : kCases) {
        const ClassifiedLine got = classify_log_line(c.line);
        EXPECT_EQ(got.level, c.level) << c.line;
        EXPECT_EQ(got.source, c.source) << c.line;
    }
}

// Only the exact case of "Preparing level", and "Done (" with its space, count as the world being
// ready.
TEST(AnnouncesWorldReady, ExactCaseSensitiveWords) {
    EXPECT_TRUE(announces_world_ready("[12:00:00] [Server thread/INFO]: Preparing level \"world\""));
    EXPECT_TRUE(announces_world_ready("Done (3.2s)! For help, type \"help\""));
    EXPECT_FALSE(announces_world_ready("preparing level"));
    EXPECT_FALSE(announces_world_ready("Done(3.2s)"));
}

}  // namespace
}  // namespace hadrel::testing
