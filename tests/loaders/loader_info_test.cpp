// The record of an installed mod loader: its two written forms and its reader.

#include <gtest/gtest.h>

#include <string>

#include "loaders/loader_info.hpp"

namespace hadrel::testing {
namespace {

// Checks serialize_loader_install_info and read_loader_install_info, which turn a
// LoaderInstallInfo of loader, version and profileId into JSON and back. Writing keeps that field
// order, either compact or pretty with a two-space indent. Reading takes an object with its keys
// in any order, or a three-element array, and skips unknown keys. Any failure is a parse_error
// whose message gives a line and column. The table test writes each read record back in compact
// form, so one expected string covers either outcome.
TEST(LoaderInstallInfoWrite, CompactAndPrettyKeepFieldOrder) {
    const LoaderInstallInfo info{"forge", "52.0.16", "1.21.1-forge-52.0.16"};
    EXPECT_EQ(serialize_loader_install_info(info, json::Layout::compact),
              R"({"loader":"forge","version":"52.0.16","profileId":"1.21.1-forge-52.0.16"})");
    EXPECT_EQ(serialize_loader_install_info(info, json::Layout::pretty),
              "{\n  \"loader\": \"forge\",\n  \"version\": \"52.0.16\",\n  \"profileId\": \"1.21.1-forge-52.0.16\"\n}");
}

TEST(LoaderInstallInfoWrite, EscapesOnlyWhatJsonNeeds) {
    const LoaderInstallInfo info{"fabric", "a\"b\\c\n\x01", "профиль"};
    const std::string text = serialize_loader_install_info(info, json::Layout::compact);
    EXPECT_EQ(text, R"({"loader":"fabric","version":"a\"b\\c\n\u0001","profileId":"профиль"})");
    EXPECT_EQ(read_loader_install_info(text), info);
}

TEST(LoaderInstallInfoRead, Table) {
    struct Case {
        const char* text;
        const char* outcome;  // the record in compact form, or the failure's message
    };
    // Keys are case-sensitive, so "Loader" is only an unknown key. The column is where reading
    // stopped: the missing profileId is reported at column 33, the closing brace of that
    // 33-character text. A leading byte-order mark is not skipped, and an empty text reports
    // column 0.
    const Case cases[] = {
        {" {\"profileId\":\"p\",\"extra\":[1,{}],\"version\":\"v\",\"loader\":\"fabric\"}\n",
         R"({"loader":"fabric","version":"v","profileId":"p"})"},
        {R"(["neoforge","21.1.5","neoforge-21.1.5"])", R"({"loader":"neoforge","version":"21.1.5","profileId":"neoforge-21.1.5"})"},
        {R"({"Loader":"fabric","loader":"fabric","version":"v","profileId":"p"})",
         R"({"loader":"fabric","version":"v","profileId":"p"})"},
        {R"({"loader":"fabric","version":"v"})", "missing field `profileId` at line 1 column 33"},
        {R"({"version":"v"})", "missing field `loader` at line 1 column 15"},
        {R"({"loader":"fabric","version":16,"profileId":"p"})",
         "invalid type: integer `16`, expected a string at line 1 column 31"},
        {R"({"loader":"fabric","loader":"forge","version":"v","profileId":"p"})",
         "duplicate field `loader` at line 1 column 27"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{\"loader\":\"f\",\"version\":\"v\",\"profileId\":\"p\"}", "expected value at line 1 column 1"},
        {R"(["fabric","v"])", "invalid length 2, expected struct LoaderInstallInfo with 3 elements at line 1 column 14"},
        {R"(["fabric","v","p","q"])", "trailing characters at line 1 column 19"},
        {R"({"loader":"f","version":"v","profileId":"p"} x)", "trailing characters at line 1 column 46"},
    };
    for (const Case& c : cases) {
        const auto info = read_loader_install_info(c.text);
        const std::string outcome =
            info ? serialize_loader_install_info(*info, json::Layout::compact) : info.error().message;
        EXPECT_EQ(outcome, c.outcome) << c.text;
        if (!info) {
            EXPECT_EQ(info.error().code, ErrorCode::parse_error) << c.text;
        }
    }
}

}  // namespace
}  // namespace hadrel::testing
