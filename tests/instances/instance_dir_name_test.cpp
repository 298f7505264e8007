/*
 * Checks instance_dir_name, which turns an instance name into a folder name. It keeps letters,
 * Unicode numbers of any kind and hyphens, and puts one underscore in place of each other code
 * point or malformed byte. A result equal to a Windows device name, compared without case, gets an
 * underscore added. It also checks that default_loader gives "vanilla".
 */
#include "instances/instance_dir_name.hpp"

#include <gtest/gtest.h>

namespace hadrel::testing {
namespace {

TEST(InstanceDirName, KeepsLettersNumbersAndHyphensOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"My World", "My_World"},
        {"My_World", "My_World"},
        {"   ", "___"},
        {"", ""},
        {"Мой мир 2", "Мой_мир_2"},
        {"x²½Ⅻ٣", "x²½Ⅻ٣"},  // No, No, Nl, Nd
        {"a/b\\c:d.e", "a_b_c_d_e"},
        {"..", "__"},
        {".", "_"},
        {"-pre-1.20-", "-pre-1_20-"},
        {"Tab\there", "Tab_here"},
        {"smile 🙂!", "smile___"},
        {"ill\xFF" "formed", "ill_formed"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(instance_dir_name(name), id) << name;
}

// The device check runs on the already replaced text, so "CON.txt" becomes "CON_txt", which is no
// device name and gets nothing more. After COM or LPT a single digit counts, even 0 or a
// superscript, while COM10 and a bare COM do not.
TEST(InstanceDirName, WindowsDeviceNamesGetAnUnderscore) {
    const std::pair<std::string, std::string> cases[] = {
        {"CON", "CON_"},       {"nul", "nul_"},   {"Aux", "Aux_"},   {"PRN", "PRN_"},
        {"COM1", "COM1_"},     {"lpt9", "lpt9_"}, {"COM¹", "COM¹_"}, {"LPT³", "LPT³_"},
        {"LPT0", "LPT0_"},
        {"CON.txt", "CON_txt"},  // not a device name once the "." is gone
        {"CONSOLE", "CONSOLE"},  {"COM10", "COM10"}, {"COM", "COM"},  {"NUL 2", "NUL_2"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(instance_dir_name(name), id) << name;
}

TEST(InstanceDirName, DefaultLoaderIsVanilla) { EXPECT_EQ(default_loader(), "vanilla"); }

}  // namespace
}  // namespace hadrel::testing
