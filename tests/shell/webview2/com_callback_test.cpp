// No exception crosses the runtime's frames: one that reaches a handler's Invoke ends the program
// with the fatal report and its status, not in std::terminate.

#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/webview2/com_callback.hpp"
#include "shell/webview2/webview2_api.hpp"

namespace hadrel::shell::webview2 {
namespace {

using ScriptAdded = ComCallback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;

TEST(ComCallbackDeathTest, AnExceptionInAHandlerEndsTheProgramWithTheReport) {
    auto handler = ScriptAdded::make([](HRESULT, LPCWSTR) -> HRESULT { throw std::runtime_error("no memory left"); });
    EXPECT_EXIT(handler->Invoke(S_OK, L"script-1"), ::testing::ExitedWithCode(101),
                "error while running Hadrel Launcher: a handler of the window or its web view failed: no memory left");
}

}  // namespace
}  // namespace hadrel::shell::webview2
