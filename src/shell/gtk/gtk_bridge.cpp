// The GTK window's transport of the page bridge: WebKit's script messages in, their replies and
// the event batches out.

#include <memory>

#include "shell/bridge_script.hpp"
#include "shell/gtk/file_dialog.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace hadrel::shell::gtk {
namespace {

using GCharPtr = std::unique_ptr<gchar, decltype(&g_free)>;
using VariantRef = OwnedRef<GVariant, &g_variant_unref>;

}  // namespace

gboolean GtkShell::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self_data) {
    auto& self = *static_cast<GtkShell*>(self_data);
    // Each call keeps its own reply, which reaches only the document that made it: no page token.
    const PageCall call{.page = {}, .number = self.next_call_++};
    self.pending_.emplace(call.number, PendingCall{ScriptReplyRef(webkit_script_message_reply_ref(reply)),
                                                   share_object(jsc_value_get_context(message))});
    const char* page_uri = self.view_ ? webkit_web_view_get_uri(self.view_) : nullptr;
    std::optional<std::string> text;
    if (jsc_value_is_string(message)) {
        GCharPtr chars(jsc_value_to_string(message), &g_free);
        text = chars ? chars.get() : "";
    }
    self.session_.receive(call, page_uri ? page_uri : "", text);
    return TRUE;
}

void GtkShell::send_answer(const PageCall& call, const std::string& answer_json) {
    auto it = pending_.find(call.number);
    if (it == pending_.end()) return;
    PendingCall pending = std::move(it->second);
    pending_.erase(it);
    // A string the page's bridge script parses: the answer is data, not code.
    ObjectRef<JSCValue> value(jsc_value_new_string(pending.context.get(), answer_json.c_str()));
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

void GtkShell::send_events(const std::string& batch_json) {
    if (!view_) return;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "batch", g_variant_new_string(batch_json.c_str()));
    VariantRef arguments(g_variant_ref_sink(g_variant_builder_end(&builder)));
    const std::string_view body = event_delivery_body();
    webkit_web_view_call_async_javascript_function(view_, body.data(), static_cast<gssize>(body.size()), arguments.get(),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::open_file(std::string title, std::function<void(std::optional<std::string>)> done) {
    if (!window_) return done(std::nullopt);
    show_open_file_dialog(GTK_WINDOW(window_), title, std::move(done));
}

}  // namespace hadrel::shell::gtk
