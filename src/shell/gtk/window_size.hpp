#pragma once
// The size the window opens at on Linux.

#include <gtk/gtk.h>

#include "shell/window_config.hpp"

namespace hadrel::shell::gtk {

// The page's size, cut to the work area of the monitor the window opens on (a laptop's screen,
// less its panels, can be smaller), never below the minimum size. GTK centres the window in that
// same work area; a window manager need not keep a window on the screen by itself.
void set_opening_size(GtkWindow* window, const WindowConfig& config);

}  // namespace hadrel::shell::gtk
