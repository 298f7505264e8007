#pragma once
// The messages between the page's bridge script and the shell, as JSON text both ways.
//
// Page → shell (one JSON object per message; the shell answers each one):
//   {"kind":"invoke","cmd":"get_settings","args":{}}
//   {"kind":"listen","event":"game-log"}        {"kind":"unlisten","event":"game-log"}
//   {"kind":"window","action":"toggleMaximize"} {"kind":"openFile","title":"..."}
// Answers: {"ok":<value>} or {"error":<{"code","message"} object or the shell's refusal text>}.
// Events, in batches: [{"event":"game-log","payload":{...}}, ...].
// Everything the shell writes is valid UTF-8, so it can travel as a JavaScript string.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "commands/dispatcher.hpp"
#include "json/value.hpp"
#include "shell/event_queue.hpp"
#include "shell/event_subscriptions.hpp"

namespace hadrel::shell {

enum class WindowAction { minimize, toggle_maximize, maximize, unmaximize, close, start_dragging };

struct InvokeMessage {
    std::string cmd;
    json::Value args;  // as the page sent it; an empty object when it sent none
};
struct ListenMessage {
    std::string event;
};
struct UnlistenMessage {
    std::string event;
};
struct WindowMessage {
    WindowAction action;
};
struct OpenFileMessage {
    std::string title;
};

using PageMessage = std::variant<InvokeMessage, ListenMessage, UnlistenMessage, WindowMessage, OpenFileMessage>;

// Reads one message; a malformed one yields the text the shell refuses it with.
std::expected<PageMessage, std::string> parse_page_message(std::string_view text);

// The answer to an invoke, from the command's reply.
std::string answer_for_reply(const commands::Reply& reply);
// A refusal: the call fails with the plain text.
std::string refusal_answer(std::string_view text);
// The answer of a message that has no result.
std::string null_answer();
// The open-file dialog's answer: the chosen path, or null when the user cancelled.
std::string path_answer(const std::optional<std::string>& path);

// The events that have a listener on the page, as one JSON array; nullopt when none has.
std::optional<std::string> event_batch_json(std::span<const QueuedEvent> events, const EventSubscriptions& subscriptions);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace hadrel::shell
