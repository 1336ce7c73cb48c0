/*
 * Answers three dialog commands with native GTK message boxes, and points the page's alert and
 * confirm at two of them. The commands are added when the plugin's setup runs; each one then reads
 * its JSON arguments and blocks in run_dialog until the user answers. The parent window is looked
 * up at that moment, not at setup.
 */
#include "shell/dialog.hpp"

#include <gtk/gtk.h>

#include "shell/host_window.hpp"

namespace quorvel_lib::shell::dialog {

namespace {

using Json = nlohmann::json;

// confirm() answers with a Promise: the page's code never blocks on the native dialog.
constexpr char const* page_script = R"JS((function () {
  function text(message) { return message === undefined ? '' : String(message); }
  window.alert = function (message) {
    window.__QUORVEL__.invoke('plugin:dialog|message', { message: text(message) }).catch(function (err) { console.error(err); });
  };
  window.confirm = function (message) {
    return window.__QUORVEL__.invoke('plugin:dialog|confirm', { message: text(message) });
  };
})();
)JS";

// Gives an empty string when the member is missing or not a string, so a call with bad arguments
// still opens a dialog.
std::string text_member(Json const& args, char const* name)
{
    auto it = args.find(name);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Runs a modal dialog over the main window; true when the user accepted.
bool run_dialog(Json const& args, GtkMessageType type, GtkButtonsType buttons)
{
    auto message = text_member(args, "message");
    auto title = text_member(args, "title");
    // The message is an argument of "%s", so a percent sign in it is shown as it stands.
    GtkWidget* dialog = gtk_message_dialog_new(host_window().window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, buttons, "%s", message.c_str());
    if (!title.empty())
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Runs a nested main loop: other events and queued work go on while this call waits.
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Escape or the window's close button gives neither response and so counts as a refusal.
    return response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
}

// A missing or unknown kind falls back to the information style.
GtkMessageType kind_of(Json const& args)
{
    auto kind = text_member(args, "kind");
    if (kind == "warning")
        return GTK_MESSAGE_WARNING;
    if (kind == "error")
        return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

} // namespace

app::Plugin create_plugin()
{
    auto setup = [](app::AppHandle const& app) -> Result<void> {
        app.commands().add("plugin:dialog|message", [](Json const& args) -> Result<Json> {
            run_dialog(args, kind_of(args), GTK_BUTTONS_OK);
            return Json(nullptr);
        });
        app.commands().add("plugin:dialog|confirm", [](Json const& args) -> Result<Json> {
            return Json(run_dialog(args, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL));
        });
        app.commands().add("plugin:dialog|ask", [](Json const& args) -> Result<Json> {
            return Json(run_dialog(args, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO));
        });
        return {};
    };
    return app::Plugin { "dialog", setup, { page_script } };
}

} // namespace quorvel_lib::shell::dialog
