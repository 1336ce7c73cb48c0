#include "shell/opener.hpp"

#include <gio/gio.h>

#include "context/capabilities.hpp"
#include "shell/gobject_ptr.hpp"

namespace quorvel_lib::shell::opener {

namespace {

using Json = nlohmann::json;

// Takes primary clicks the page left alone, without Meta or Alt, on a link that opens in a
// new target or is clicked with Ctrl or Shift, and sends it to the system when it leaves the
// page's origin by one of the allowed schemes.
constexpr char const* link_script = R"JS((function () {
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var start = e.target instanceof Element ? e.target : null;
    var link = start && start.closest('a');
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(link.href, window.location.href); } catch (err) { return; }
    if (url.origin === window.location.origin || schemes.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    window.__QUORVEL__.invoke('plugin:opener|open_url', { url: url.href }).catch(function (err) { console.error(err); });
  });
})();
)JS";

Result<void> launch_default(std::string const& url)
{
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
        GErrorPtr error(raw);
        return fail(std::string("Failed to open url: ") + (error ? error->message : "unknown error"));
    }
    return {};
}

} // namespace

app::Plugin create_plugin() { return create_plugin_with(launch_default); }

app::Plugin create_plugin_with(Launcher launch)
{
    auto setup = [launch](app::AppHandle const& app) -> Result<void> {
        app.commands().add("plugin:opener|open_url", [launch](Json const& args) -> Result<Json> {
            auto it = args.find("url");
            if (it == args.end() || !it->is_string())
                return fail("missing or invalid argument `url`");
            auto url = it->get<std::string>();
            if (!context::opener_allows(url))
                return fail("Not allowed to open url " + url);
            TRY(launch(url));
            return Json(nullptr);
        });
        return {};
    };
    return app::Plugin { "opener", setup, { link_script } };
}

} // namespace quorvel_lib::shell::opener
