#include "shell/gtk/window_size.hpp"

#include <algorithm>

namespace hadrel::shell::gtk {
namespace {

// The monitor GTK centres a new window on: the one under the pointer, else the middle one.
GdkMonitor* opening_monitor(GdkDisplay* display) {
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
            int x = 0;
            int y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y)) return monitor;
        }
    }
    const int monitors = gdk_display_get_n_monitors(display);
    return monitors > 0 ? gdk_display_get_monitor(display, monitors / 2) : nullptr;
}

}  // namespace

void set_opening_size(GtkWindow* window, const WindowConfig& config) {
    int width = config.width;
    int height = config.height;
    GdkMonitor* monitor = opening_monitor(gtk_widget_get_display(GTK_WIDGET(window)));
    GdkRectangle area{};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    if (area.width > 0 && area.height > 0) {
        width = std::max(config.min_width, std::min(width, area.width));
        height = std::max(config.min_height, std::min(height, area.height));
    }
    gtk_window_set_default_size(window, width, height);
}

}  // namespace hadrel::shell::gtk
