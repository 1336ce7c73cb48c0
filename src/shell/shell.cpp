#include "shell/shell.hpp"

#include <fmt/core.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.hpp"
#include "shell/host_window.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_bridge.hpp"
#include "shell/scheme.hpp"
#include "shell/scripts.hpp"
#include "shell/window_commands.hpp"
#include "util/log.hpp"

namespace quorvel_lib::shell {

namespace {

constexpr std::string_view target = "quorvel_lib::shell";

#ifdef NDEBUG
constexpr bool developer_build = false;
#else
constexpr bool developer_build = true;
#endif

std::string escape_html(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A page that cannot load must not leave an invisible window behind: say so, and show it.
void show_failure(WebKitWebView* view, std::string const& text)
{
    log::error(target, "The page failed to load: {}", text);
    auto html = fmt::format("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Quorvel</title>"
                            "<body style=\"font:15px sans-serif;margin:48px;color:#1f2937\"><h1 style=\"font-size:20px\">"
                            "Quorvel could not load its page</h1><p>{}</p></body></html>",
        escape_html(text));
    webkit_web_view_load_alternate_html(view, html.c_str(), page_address("load-error").c_str(), nullptr);
    gtk_window_present(host_window().window);
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, char* uri, GError* error, gpointer)
{
    // Cancelled loads and the navigations refused below are not failures of the page.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return FALSE;
    show_failure(view, fmt::format("{} ({})", error ? error->message : "unknown error", uri ? uri : ""));
    return TRUE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer)
{
    show_failure(view, "The page's process ended unexpectedly.");
}

bool is_own_address(char const* address)
{
    return address && g_str_has_prefix(address, fmt::format("{}://{}/", scheme_name, scheme_host).c_str());
}

// The web view stays on the console's own page: no link, dropped file or script may replace it.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (is_own_address(address) || g_strcmp0(address, "about:blank") == 0)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    log::warn(target, "Blocked a navigation away from the console's page");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    return developer_build ? FALSE : TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer)
{
    if (event->type == GDK_BUTTON_PRESS) {
        auto& host = host_window();
        host.press_button = event->button;
        host.press_root_x = static_cast<int>(event->x_root);
        host.press_root_y = static_cast<int>(event->y_root);
        host.press_time = event->time;
    }
    return FALSE;
}

void add_script(WebKitUserContentManager* manager, std::string_view source)
{
    std::string text(source);
    auto* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// A WebDriver session asks for the view it is to drive: the main window's own, made
// controllable when it was created. The page shows the window as it always does.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer)
{
    return host_window().view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, g_get_prgname());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), nullptr);
}

GtkWindow* create_main_window(context::ApplicationContext const& ctx, std::vector<app::Plugin> const& plugins,
    std::shared_ptr<PageBridge> const& bridge, bool allow_automation)
{
    auto const& options = ctx.main_window();
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, options.width, options.height);
    GdkGeometry geometry {};
    geometry.min_width = options.min_width;
    geometry.min_height = options.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window, options.resizable);
    gtk_window_set_decorated(window, options.decorations);
    gtk_window_set_deletable(window, options.closable);
    gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
    gtk_window_set_keep_above(window, options.always_on_top);
    gtk_window_set_focus_on_map(window, options.focus);
    auto const& icon = ctx.default_window_icon;
    if (!icon.rgba.empty()) {
        GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
            icon.height, icon.width * 4, nullptr, nullptr));
        gtk_window_set_icon(window, pixbuf.get());
    }
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);

    auto* web_context = webkit_web_context_get_default();
    // One page for the life of the window: no back-forward cache, no memory cache of pages
    // and resources beyond what that page holds.
    webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(web_context, *ctx.assets);

    GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
    add_script(manager.get(), scripts::bridge());
    add_script(manager.get(), scripts::drag_regions());
    for (auto const& plugin : plugins)
        for (auto const& script : plugin.page_scripts)
            add_script(manager.get(), script);

    if (allow_automation) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
        manager.get(), "is-controlled-by-automation", allow_automation ? TRUE : FALSE, nullptr));
    if (allow_automation) {
        // The driver ends its session by closing the view it drove.
        g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    }
    auto* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, developer_build);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

    // Until the web view has its first frame, the window shows what lies beneath it: the
    // page's own background rather than the theme's grey.
    GdkRGBA page_background { 1.0, 1.0, 1.0, 1.0 };
    webkit_web_view_set_background_color(view, &page_background);
    GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), "window { background-color: #ffffff; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css.get()),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    auto& host = host_window();
    host.window = window;
    host.view = view;
    // Signals first, then the message handler, then the first load.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_COMMITTED)
            static_cast<PageBridge*>(data)->page_replaced();
        if (event == WEBKIT_LOAD_FINISHED)
            log::info(target, "Page loaded");
    }), bridge.get());
    bridge->attach(view);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    // The load starts the web process: it starts up while the application is set up, rather
    // than after.
    webkit_web_view_load_uri(view, page_address(options.url).c_str());
    // The window stays unrealised until the page asks for it. Realised early, the web view
    // draws the page while it is still hidden and then again once shown, and its web process
    // keeps a second frame buffer and its drawing memory (~20 MB with the fixture page); the
    // window is shown no sooner for it.
    if (options.visible)
        gtk_window_present(window);
    return window;
}

} // namespace

Result<void> run(context::ApplicationContext const& ctx, app::ApplicationBuilder& builder, platform::RuntimeEnvironment env, RunHooks hooks)
{
    g_set_prgname(ctx.package_info.crate_name.c_str());
    g_set_application_name(ctx.package_info.name.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return fail("cannot open the display");

    app::AppHandle app(std::move(env));
    auto bridge = std::make_shared<PageBridge>(app, *ctx.capabilities, [](std::string script) {
        post_to_main([script = std::move(script)] {
            if (auto* view = host_window().view)
                webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
        });
    });
    // The page's load goes first: its web process starts up while the plugins are set up. The
    // page reaches nothing before the event loop runs, and by then every command is in place.
    bridge->on_refused(std::move(hooks.on_refused));
    create_main_window(ctx, builder.plugins(), bridge, hooks.allow_automation);
    TRY(builder.set_up_plugins(app));
    // Recorded once the logger (a plugin) is in place.
    log::info(target, "Main window created hidden");
    if (hooks.on_built)
        hooks.on_built(app);

    bridge->register_event_commands();
    register_app_commands(app, ctx);
    register_window_commands(app);

    TRY(builder.run_setup(app));
    gtk_main();
    host_window() = HostWindow {};
    return {};
}

void quit()
{
    post_to_main([] { gtk_main_quit(); });
}

} // namespace quorvel_lib::shell
