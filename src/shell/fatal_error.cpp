/*
 * Reports a failed start in a parentless modal error box, with the settings file's path under the
 * reason, and blocks until it is closed.
 */
#include "shell/fatal_error.hpp"

#include <gtk/gtk.h>

#include <fmt/core.h>

namespace quorvel_lib::shell {

void show_fatal_error(std::string const& text, std::filesystem::path const& settings_file)
{
    // GTK was set up by the shell only if a display could be opened.
    if (!gdk_display_get_default())
        return;
    auto* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
        "Quorvel could not start");
    auto detail = fmt::format("{}\n\nSettings file: {}", text, settings_file.string());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Quorvel");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // The process may end next without another main loop, so the events that take the box off the
    // screen are handled here.
    while (gtk_events_pending())
        gtk_main_iteration();
}

} // namespace quorvel_lib::shell
