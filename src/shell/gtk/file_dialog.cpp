#include "shell/gtk/file_dialog.hpp"

#include <memory>

#include "shell/gtk/owned_ref.hpp"

namespace hadrel::shell::gtk {
namespace {

struct OpenDialog {
    ObjectRef<GtkFileChooserNative> dialog;
    std::function<void(std::optional<std::string>)> done;
};

void on_response(GtkNativeDialog*, gint response, gpointer user_data) {
    std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(user_data));
    std::optional<std::string> path;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(open->dialog.get()))) {
            path = chosen;
            g_free(chosen);
        }
    }
    open->done(std::move(path));
}

}  // namespace

void show_open_file_dialog(GtkWindow* parent, const std::string& title, std::function<void(std::optional<std::string>)> done) {
    auto open = std::make_unique<OpenDialog>();
    open->dialog.reset(gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
    open->done = std::move(done);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->dialog.get());
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->dialog.get()), TRUE);
    GtkNativeDialog* native = GTK_NATIVE_DIALOG(open->dialog.get());
    g_signal_connect(native, "response", G_CALLBACK(&on_response), open.release());
    gtk_native_dialog_show(native);
}

}  // namespace hadrel::shell::gtk
