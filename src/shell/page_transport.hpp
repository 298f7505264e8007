#pragma once
// What a window gives the bridge session: its thread, and the way to and from its page. Each web
// view carries messages its own way; the session decides what they mean.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/bridge_protocol.hpp"

namespace hadrel::shell {

// One call of the page, as the window names it. `page` is the token of the document that made the
// call, where the web view's messages carry one (WebView2's posted calls); it is empty where each
// call's answer has its own way back to its document (WebKit's message replies). `number` tells the
// document's calls apart.
struct PageCall {
    std::string page;
    std::uint64_t number = 0;
};

class PageTransport {
public:
    virtual ~PageTransport() = default;
    // Runs the job later on the window's thread; callable from any thread. A job still waiting when
    // the window has gone is dropped, not run.
    virtual void post(std::function<void()> job) = 0;
    // Settles the call with the answer (window thread). Nothing is sent once the web view is gone.
    virtual void send_answer(const PageCall& call, const std::string& answer_json) = 0;
    // Hands one event batch to the page's listeners (window thread). Nothing is sent once the web
    // view is gone.
    virtual void send_events(const std::string& batch_json) = 0;
    // The page's window actions (window thread).
    virtual void perform_window_action(WindowAction action) = 0;
    // Shows the open-file dialog over the window; `done` gets the chosen path, or nothing when the
    // user cancelled or there is no window, later, on the window's thread.
    virtual void open_file(std::string title, std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace hadrel::shell
