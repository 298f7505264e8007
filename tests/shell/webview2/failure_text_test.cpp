// The texts of the fatal reports when the web view cannot be had.

#include <gtest/gtest.h>

#include "shell/webview2/failure_text.hpp"

namespace hadrel::shell::webview2 {
namespace {

TEST(FailureText, NamesAMissingRuntimeOnlyAsSuch) {
    EXPECT_EQ(missing_runtime_failure("cannot create the web view", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)),
              "cannot create the web view: the WebView2 runtime is not installed (HRESULT 0x80070002)");
    // The loader's "file not found" for another failure reads as the code it is.
    const HRESULT not_found = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(web_view_failure("cannot create the web view", not_found),
              "cannot create the web view: " + system_message(not_found) + " (HRESULT 0x80070002)");
}

TEST(FailureText, OtherCodesCarryTheSystemMessage) {
    const std::string text = web_view_failure("cannot create the web view", E_OUTOFMEMORY);
    const std::string message = system_message(E_OUTOFMEMORY);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(text, "cannot create the web view: " + message + " (HRESULT 0x8007000E)");
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), '.');
    // A code the system has no message for still names itself.
    EXPECT_EQ(web_view_failure("cannot create the web view", static_cast<HRESULT>(0xA0001234)),
              "cannot create the web view (HRESULT 0xA0001234)");
}

TEST(FailureText, ARefusedDataFolderNamesAnotherCopyOnlyWhereOneRuns) {
    const HRESULT invalid_state = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    const std::string folder = "C:\\Users\\Ира\\AppData\\Local\\com.hadrel.launcher";
    const std::string held = held_folder_failure("cannot create the web view", folder, invalid_state);
    EXPECT_EQ(held, "cannot create the web view: another running copy of the launcher holds its data folder " + folder +
                        " (HRESULT 0x8007139F)");
    const std::string refused = refused_folder_failure("cannot create the web view", folder, invalid_state);
    const std::string opening = "cannot create the web view: the WebView2 runtime refused its data folder " + folder;
    EXPECT_EQ(refused.rfind(opening + " (HRESULT 0x8007139F); ", 0), 0u) << refused;
    EXPECT_EQ(refused.find("copy"), std::string::npos) << refused;
}

}  // namespace
}  // namespace hadrel::shell::webview2
