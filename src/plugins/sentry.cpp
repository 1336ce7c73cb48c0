/*
 * Connects the page's reporter to the native crash client: set-up registers the client and two
 * commands, and the plugin carries the reporter script for the page. The commands check their
 * arguments, then pass them to the client.
 */
#include "plugins/sentry.hpp"

namespace quorvel_lib::plugins::sentry {

app::Plugin create_plugin(std::shared_ptr<crash::Client> client)
{
    return app::Plugin {
        "sentry",
        [client](app::AppHandle const& app) -> Result<void> {
            // A null client makes set-up fail here, so the handlers below can use it without
            // checking.
            if (!client)
                return fail("The crash-reporting client is missing");
            app.manage(client);
            app.commands().add("plugin:sentry|envelope", [client](nlohmann::json const& args) -> Result<nlohmann::json> {
                // Only an object is searched; anything else gives end() and ends in the error
                // below.
                auto it = args.is_object() ? args.find("envelope") : args.end();
                if (!args.is_object() || it == args.end() || !it->is_string())
                    return fail("Argument envelope must be a text");
                // Off means off: the page's reports are dropped without a word.
                if (!client->enabled())
                    return nlohmann::json();
                // The string check above is what keeps get_ref from throwing; the reference avoids
                // copying the envelope.
                TRY(client->capture_envelope(it->get_ref<std::string const&>()));
                return nlohmann::json();
            });
            app.commands().add("plugin:sentry|breadcrumb", [client](nlohmann::json const& args) -> Result<nlohmann::json> {
                auto it = args.is_object() ? args.find("breadcrumb") : args.end();
                if (!args.is_object() || it == args.end())
                    return fail("Argument breadcrumb must be an object");
                TRY(client->add_breadcrumb(*it));
                return nlohmann::json();
            });
            return {};
        },
        { std::string(reporter_script()) },
    };
}

} // namespace quorvel_lib::plugins::sentry
