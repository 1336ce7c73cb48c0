#pragma once
// The main window and its web view, once the shell has made them. Plugins set up before the
// window exists reach it through here when their commands run.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quorvel_lib::shell {

struct HostWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // The last primary press on the page, for moving the window from a drag area.
    guint press_button = 0;
    int press_root_x = 0;
    int press_root_y = 0;
    guint32 press_time = 0;
};

HostWindow& host_window();

} // namespace quorvel_lib::shell
