/*
 * Checks how windows_command_line joins a program and its arguments into one command-line text.
 * The program is always put in quotes, and each argument follows after one blank. An argument is
 * quoted only when it is empty or holds a blank or tab. Backslashes are doubled only where they
 * stand before a quote or before the closing quote. A NUL anywhere, or a quote in the program
 * name, yields no text at all.
 */
#include "host/windows_command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hadrel::host {
namespace {

// What the C runtime's parser must give back is the argument itself; these are the texts that
// make it do so (backslashes are literal unless they stand before a quote).
TEST(WindowsCommandLineTest, ArgumentsAreQuotedForTheRuntimesParser) {
    struct Case {
        std::string arg;
        std::string written;
    };
    const Case cases[] = {
        {"-version", "-version"},
        {"", R"("")"},
        {"two words", R"("two words")"},
        {"tab\there", "\"tab\there\""},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a"b)", R"(a\"b)"},
        {R"(a\b)", R"(a\b)"},
        {R"(\\server\share)", R"(\\server\share)"},
        {R"(a\"b)", R"(a\\\"b)"},
        {R"(a\\"b)", R"(a\\\\\"b)"},
        {R"(C:\My Dir\)", R"("C:\My Dir\\")"},
        {R"(C:\NoBlank\)", R"(C:\NoBlank\)"},
        {"-Dx=Привет мир", "\"-Dx=Привет мир\""},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> args{c.arg};
        EXPECT_EQ(windows_command_line("java.exe", args), "\"java.exe\" " + c.written) << c.arg;
    }
}

TEST(WindowsCommandLineTest, ProgramIsAlwaysQuotedAndArgumentsSeparatedByOneBlank) {
    const std::vector<std::string> args{"-NoProfile", "-Command", "Get-Item 'x'"};
    EXPECT_EQ(windows_command_line(R"(C:\Program Files\PowerShell\pwsh.exe)", args),
              R"("C:\Program Files\PowerShell\pwsh.exe" -NoProfile -Command "Get-Item 'x'")");
    // With no arguments the text is the quoted program alone, with no trailing blank.
    EXPECT_EQ(windows_command_line("a.exe", {}), R"("a.exe")");
}

TEST(WindowsCommandLineTest, TextsThatCannotBeCarriedAreRefused) {
    EXPECT_EQ(windows_command_line(R"(a"b.exe)", {}), std::nullopt);
    // The length-3 constructor keeps the embedded NUL, which such a command line has no way to
    // carry, so nullopt is expected.
    EXPECT_EQ(windows_command_line(std::string("a\0b", 3), {}), std::nullopt);
    const std::vector<std::string> args{std::string("x\0y", 3)};
    EXPECT_EQ(windows_command_line("a.exe", args), std::nullopt);
}

}  // namespace
}  // namespace hadrel::host
