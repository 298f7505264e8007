#include "shell/gtk/browser_features.hpp"

namespace hadrel::shell::gtk {
namespace {

gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

// The key's letter in the keyboard's first layout, so that Ctrl+Z is found under a Cyrillic
// layout too, as the toolkit finds its own shortcuts.
guint first_layout_key(const GdkEventKey* event) {
    guint key = gdk_keyval_to_lower(event->keyval);
    if (key == GDK_KEY_z || key == GDK_KEY_y || !event->window) return key;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    guint first = 0;
    if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType(0), 0, &first, nullptr, nullptr, nullptr))
        key = gdk_keyval_to_lower(first);
    return key;
}

// WebKit's GTK 3 port takes its editing keys from the toolkit's text view, which has no undo or
// redo, so Ctrl+Z would do nothing although the page's editing history is there. Ctrl+Z undoes,
// Ctrl+Shift+Z and Ctrl+Y redo.
gboolean on_editing_history_key(GtkWidget* view, GdkEventKey* event, gpointer) {
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK && modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return FALSE;
    const guint key = first_layout_key(event);
    const char* command = nullptr;
    if (key == GDK_KEY_z) command = modifiers == GDK_CONTROL_MASK ? WEBKIT_EDITING_COMMAND_UNDO : WEBKIT_EDITING_COMMAND_REDO;
    else if (key == GDK_KEY_y && modifiers == GDK_CONTROL_MASK) command = WEBKIT_EDITING_COMMAND_REDO;
    if (!command) return FALSE;
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
    return TRUE;
}

}  // namespace

void turn_off_browser_features(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(&no_context_menu), nullptr);
    g_signal_connect(view, "key-press-event", G_CALLBACK(&on_editing_history_key), nullptr);
}

}  // namespace hadrel::shell::gtk
