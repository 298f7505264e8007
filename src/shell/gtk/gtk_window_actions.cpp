// The page's window actions, and the title-bar drag.

#include "shell/gtk/gtk_shell.hpp"

namespace hadrel::shell::gtk {

void GtkShell::perform_window_action(WindowAction action) {
    if (!window_) return;
    GtkWindow* window = GTK_WINDOW(window_);
    switch (action) {
        case WindowAction::minimize: gtk_window_iconify(window); break;
        case WindowAction::toggle_maximize:
            if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
            else gtk_window_maximize(window);
            break;
        case WindowAction::maximize: gtk_window_maximize(window); break;
        case WindowAction::unmaximize: gtk_window_unmaximize(window); break;
        case WindowAction::close: gtk_window_close(window); break;
        case WindowAction::start_dragging: drag_.requested(); break;
    }
}

// The pointer handlers see every event before the web view does and always pass it on.

gboolean GtkShell::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    if (event->type == GDK_BUTTON_PRESS)
        static_cast<GtkShell*>(self)->drag_.pressed({event->button, event->x_root, event->y_root, event->time});
    return FALSE;
}

gboolean GtkShell::on_button_release(GtkWidget*, GdkEventButton*, gpointer self) {
    static_cast<GtkShell*>(self)->drag_.released();
    return FALSE;
}

gboolean GtkShell::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self_data) {
    auto& self = *static_cast<GtkShell*>(self_data);
    if (!(event->state & GDK_BUTTON1_MASK) || !self.window_) return FALSE;
    if (auto press = self.drag_.moved(event->x_root, event->y_root))
        gtk_window_begin_move_drag(GTK_WINDOW(self.window_), static_cast<gint>(press->button), static_cast<gint>(press->root_x),
                                   static_cast<gint>(press->root_y), press->time);
    return FALSE;
}

}  // namespace hadrel::shell::gtk
