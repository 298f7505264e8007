#include "shell/gtk/browser_features.hpp"

namespace hadrel::shell::gtk {
namespace {

gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

}  // namespace

void turn_off_browser_features(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(&no_context_menu), nullptr);
}

}  // namespace hadrel::shell::gtk
