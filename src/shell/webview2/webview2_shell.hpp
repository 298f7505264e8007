#pragma once
// The window on Windows: a window without a system title bar holding a WebView2 web view that shows
// the embedded page and carries the bridge between the page and the back end.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "shell/asset_table.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/drag_gesture.hpp"
#include "shell/event_queue.hpp"
#include "shell/event_subscriptions.hpp"
#include "shell/shell.hpp"
#include "shell/webview2/com_ref.hpp"
#include "shell/webview2/main_thread.hpp"
#include "shell/webview2/webview2_api.hpp"
#include "shell/webview2/webview2_loader.hpp"
#include "shell/webview2/window_frame.hpp"

namespace hadrel::shell::webview2 {

// The page's own origin; the page uses path-absolute URLs only.
inline constexpr std::string_view kPageOrigin = "https://app.localhost";
inline constexpr const wchar_t* kStartUrl = L"https://app.localhost/";
inline constexpr const wchar_t* kPageFilter = L"https://app.localhost/*";

class WebView2Shell final : public Shell {
public:
    explicit WebView2Shell(std::span<const EmbeddedFile> page);
    WebView2Shell(const WebView2Shell&) = delete;
    WebView2Shell& operator=(const WebView2Shell&) = delete;
    ~WebView2Shell() override;

    EventSink& events() override { return events_; }
    std::expected<void, std::string> run(const WindowConfig& window, ShellHooks hooks) override;

private:
    // Start-up, in the order the runtime answers.
    std::expected<void, std::string> start(CreateEnvironmentFunction create_environment);
    HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
    HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
    std::expected<void, std::string> create_window();
    std::expected<void, std::string> configure_web_view();
    // Puts the bridge script in place, then navigates to the page and shows the window.
    void load_page();
    void show_window();
    COREWEBVIEW2_COLOR page_background() const;
    // Ends the message loop; the run then reports the text as the fatal failure.
    void fail(std::string text);

    // The window.
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_window_message(UINT message, WPARAM wparam, LPARAM lparam);
    FrameMetrics frame_metrics() const;
    bool maximized() const;
    void fit_web_view();
    // While the window is minimised the page is hidden and the runtime asked to keep little memory.
    void follow_minimised(bool minimised);
    void perform_window_action(WindowAction action);
    void watch_drag();

    // The bridge.
    void handle_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
    void handle_message(std::string_view text, std::uint64_t call);
    void invoke(std::string cmd, json::Value args, std::uint64_t call);
    void answer(std::uint64_t document, std::uint64_t call, const std::string& answer_json);
    void deliver_events();
    void serve_page(ICoreWebView2WebResourceRequestedEventArgs* args);

    AssetTable page_;
    const WindowConfig* config_ = nullptr;
    ShellHooks hooks_;
    std::unique_ptr<MainThreadPoster> main_thread_;
    EventQueue events_;
    EventSubscriptions subscriptions_;
    DragGesture drag_;
    bool drag_timer_ = false;
    bool minimised_ = false;
    // Counts the documents the web view has loaded: an answer meant for an earlier document is
    // dropped, since the new one numbers its calls afresh.
    std::uint64_t document_ = 0;
    std::optional<std::string> failure_;
    bool com_started_ = false;

    HWND window_ = nullptr;
    ComRef<ICoreWebView2Environment> environment_;
    ComRef<ICoreWebView2Controller> controller_;
    ComRef<ICoreWebView2> view_;
};

}  // namespace hadrel::shell::webview2
