// The shell's side of the page bridge: messages in, answers and events out.

#include <memory>

#include "shell/bridge_script.hpp"
#include "shell/gtk/file_dialog.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/page_scheme.hpp"
#include "shell/page_origin.hpp"

namespace hadrel::shell::gtk {
namespace {

// Events handed to the page in one call at most; the rest follow in the next.
constexpr std::size_t kEventBatchLimit = 256;

using GCharPtr = std::unique_ptr<gchar, decltype(&g_free)>;
using VariantRef = OwnedRef<GVariant, &g_variant_unref>;

}  // namespace

gboolean GtkShell::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self_data) {
    auto& self = *static_cast<GtkShell*>(self_data);
    const std::uint64_t call = self.next_call_++;
    self.pending_.emplace(call, PendingCall{ScriptReplyRef(webkit_script_message_reply_ref(reply)),
                                            share_object(jsc_value_get_context(message))});
    const char* page_uri = self.view_ ? webkit_web_view_get_uri(self.view_) : nullptr;
    if (!page_uri || !uri_has_origin(page_uri, kPageOrigin)) {
        self.answer(call, refusal_answer("the launcher answers only its own page"));
    } else if (!jsc_value_is_string(message)) {
        self.answer(call, refusal_answer("bridge message is not text"));
    } else {
        GCharPtr text(jsc_value_to_string(message), &g_free);
        self.handle_message(text ? text.get() : "", call);
    }
    return TRUE;
}

void GtkShell::handle_message(std::string_view text, std::uint64_t call) {
    auto message = parse_page_message(text);
    if (!message) return answer(call, refusal_answer(message.error()));
    if (auto* m = std::get_if<InvokeMessage>(&*message)) return invoke(std::move(m->cmd), std::move(m->args), call);
    if (auto* m = std::get_if<ListenMessage>(&*message)) {
        subscriptions_.listen(std::move(m->event));
        return answer(call, null_answer());
    }
    if (auto* m = std::get_if<UnlistenMessage>(&*message)) {
        subscriptions_.unlisten(m->event);
        return answer(call, null_answer());
    }
    if (auto* m = std::get_if<WindowMessage>(&*message)) {
        // Answered first: closing takes the page away.
        answer(call, null_answer());
        return perform_window_action(m->action);
    }
    const auto& open = std::get<OpenFileMessage>(*message);
    if (!window_) return answer(call, path_answer(std::nullopt));
    show_open_file_dialog(GTK_WINDOW(window_), open.title,
                          [this, call](std::optional<std::string> path) { answer(call, path_answer(path)); });
}

void GtkShell::invoke(std::string cmd, json::Value args, std::uint64_t call) {
    // The arguments are never logged: save_settings carries the access token.
    commands::Invocation invocation{cmd, std::move(args), [this, call](commands::Reply reply) {
                                        // On a worker: only the answer's text crosses to the main thread.
                                        main_thread_.post([this, call, text = answer_for_reply(reply)] { answer(call, text); });
                                    }};
    if (!hooks_.invoke(invocation)) answer(call, refusal_answer(commands::unknown_command_text(cmd)));
}

void GtkShell::answer(std::uint64_t call, const std::string& answer_json) {
    auto it = pending_.find(call);
    if (it == pending_.end()) return;
    PendingCall pending = std::move(it->second);
    pending_.erase(it);
    // A string the page's bridge script parses: the answer is data, not code.
    ObjectRef<JSCValue> value(jsc_value_new_string(pending.context.get(), answer_json.c_str()));
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

void GtkShell::deliver_events() {
    EventQueue::Batch batch = events_.take(kEventBatchLimit);
    if (batch.more) main_thread_.post([this] { deliver_events(); });
    if (!view_) return;
    auto json = event_batch_json(batch.events, subscriptions_);
    if (!json) return;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "batch", g_variant_new_string(json->c_str()));
    VariantRef arguments(g_variant_ref_sink(g_variant_builder_end(&builder)));
    const std::string_view body = event_delivery_body();
    webkit_web_view_call_async_javascript_function(view_, body.data(), static_cast<gssize>(body.size()), arguments.get(),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace hadrel::shell::gtk
