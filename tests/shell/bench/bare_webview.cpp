// The baseline for the shell's start-up figures: a bare WebKitGTK window, created hidden,
// loading a small page that asks to be shown, measured the same way as the console.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, "Bare");
    gtk_window_set_default_size(window, 1340, 800);
    auto* manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-received::show", G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer w) {
        gtk_window_present(GTK_WINDOW(w));
    }), window);
    webkit_user_content_manager_register_script_message_handler(manager, "show");
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(view,
        "<!doctype html><body style='background:#16a34a'><p>bare</p>"
        "<script>window.webkit.messageHandlers.show.postMessage(1)</script></body>",
        "about:blank");
    gtk_main();
}
