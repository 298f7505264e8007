#pragma once
// The native open-file dialog: one file, no folders, no filter.

#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <string>

namespace hadrel::shell::gtk {

// Shows the dialog over the window and returns at once; done gets the chosen path, or nothing
// when the user cancels, on the main thread.
void show_open_file_dialog(GtkWindow* parent, const std::string& title, std::function<void(std::optional<std::string>)> done);

}  // namespace hadrel::shell::gtk
