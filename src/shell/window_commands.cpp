#include "shell/window_commands.hpp"

#include <fmt/core.h>

#include "shell/host_window.hpp"
#include "util/log.hpp"

namespace quorvel_lib::shell {

namespace {

constexpr std::string_view target = "quorvel_lib::shell";

using Json = nlohmann::json;
using Getter = std::function<Json(GtkWindow*)>;

// The label a window command names; absent means the calling window, which is "main".
Result<GtkWindow*> named_window(Json const& args)
{
    auto it = args.find("label");
    if (it != args.end() && !(it->is_string() && *it == context::main_window_label))
        return fail(fmt::format("window not found: {}", it->is_string() ? it->get<std::string>() : it->dump()));
    if (!host_window().window)
        return fail("window not found: main");
    return host_window().window;
}

bool has_state(GtkWindow* window, GdkWindowState state)
{
    auto* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && (gdk_window_get_state(gdk) & state);
}

Json size_of(int width, int height) { return { { "width", width }, { "height", height } }; }

} // namespace

void register_app_commands(app::AppHandle const& app, context::ApplicationContext const& ctx)
{
    auto constant = [](Json value) { return [value](Json const&) -> Result<Json> { return value; }; };
    app.commands().add("plugin:app|name", constant(ctx.package_info.name));
    app.commands().add("plugin:app|version", constant(ctx.package_info.version.to_string()));
    app.commands().add("plugin:app|identifier", constant(ctx.config.identifier));
    app.commands().add("plugin:app|shell_version", constant(fmt::format("{}.{}.{}", gtk_get_major_version(),
        gtk_get_minor_version(), gtk_get_micro_version())));
}

void register_window_commands(app::AppHandle const& app)
{
    auto& commands = app.commands();
    commands.add("plugin:window|show", [](Json const& args) -> Result<Json> {
        GtkWindow* window = TRY(named_window(args));
        if (!gtk_widget_get_visible(GTK_WIDGET(window)))
            log::info(target, "Main window shown");
        gtk_window_present(window);
        return Json(nullptr);
    });
    commands.add("plugin:window|close", [](Json const& args) -> Result<Json> {
        gtk_window_close(TRY(named_window(args)));
        return Json(nullptr);
    });
    commands.add("plugin:window|start_dragging", [](Json const& args) -> Result<Json> {
        GtkWindow* window = TRY(named_window(args));
        auto const& host = host_window();
        if (host.press_button == 0)
            return fail("no pointer press to drag the window from");
        gtk_window_begin_move_drag(window, static_cast<gint>(host.press_button), host.press_root_x, host.press_root_y, host.press_time);
        return Json(nullptr);
    });
    commands.add("plugin:window|internal_toggle_maximize", [](Json const& args) -> Result<Json> {
        GtkWindow* window = TRY(named_window(args));
        if (!gtk_window_get_resizable(window))
            return Json(nullptr);
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
        return Json(nullptr);
    });

    // The getters that GTK can answer truthfully on every platform it runs on.
    std::pair<char const*, Getter> const getters[] = {
        { "is_visible", [](GtkWindow* w) { return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w)))); } },
        { "is_maximized", [](GtkWindow* w) { return Json(static_cast<bool>(gtk_window_is_maximized(w))); } },
        { "is_minimized", [](GtkWindow* w) { return Json(has_state(w, GDK_WINDOW_STATE_ICONIFIED)); } },
        { "is_fullscreen", [](GtkWindow* w) { return Json(has_state(w, GDK_WINDOW_STATE_FULLSCREEN)); } },
        { "is_focused", [](GtkWindow* w) { return Json(static_cast<bool>(gtk_window_is_active(w))); } },
        { "is_resizable", [](GtkWindow* w) { return Json(static_cast<bool>(gtk_window_get_resizable(w))); } },
        { "is_decorated", [](GtkWindow* w) { return Json(static_cast<bool>(gtk_window_get_decorated(w))); } },
        { "is_closable", [](GtkWindow* w) { return Json(static_cast<bool>(gtk_window_get_deletable(w))); } },
        { "title", [](GtkWindow* w) { auto* t = gtk_window_get_title(w); return Json(t ? t : ""); } },
        { "scale_factor", [](GtkWindow* w) { return Json(gtk_widget_get_scale_factor(GTK_WIDGET(w))); } },
        { "inner_size", [](GtkWindow* w) {
             int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
             return size_of(gtk_widget_get_allocated_width(GTK_WIDGET(w)) * s, gtk_widget_get_allocated_height(GTK_WIDGET(w)) * s); } },
        { "outer_size", [](GtkWindow* w) {
             int width = 0, height = 0, s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
             gtk_window_get_size(w, &width, &height);
             return size_of(width * s, height * s); } },
    };
    for (auto const& [name, getter] : getters) {
        commands.add(fmt::format("plugin:window|{}", name), [getter](Json const& args) -> Result<Json> {
            return getter(TRY(named_window(args)));
        });
    }
}

} // namespace quorvel_lib::shell
