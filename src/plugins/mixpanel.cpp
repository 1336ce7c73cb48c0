/*
 * Bridges the page's analytics commands to one shared client. Set-up creates the client from the
 * environment, puts it into the managed state and registers the commands. Each command with
 * arguments checks them before it calls the client, so malformed input comes back as an error and
 * changes nothing.
 */
#include "plugins/mixpanel.hpp"

#include "analytics/client.hpp"
#include "crash/dsn.hpp"
#include "util/log.hpp"

namespace quorvel_lib::plugins::mixpanel {

namespace {

using nlohmann::json;

Result<std::string> text_arg(json const& args, char const* name)
{
    // On a value that is not an object, find yields end(), so the lookup may come before the type
    // check.
    auto it = args.find(name);
    if (!args.is_object() || it == args.end() || !it->is_string())
        return fail(fmt::format("Argument {} must be a text", name));
    return it->get<std::string>();
}

// Absent or null is no properties; anything but an object is refused.
Result<json> object_arg(json const& args, char const* name)
{
    // A missing property object is acceptable, but arguments that are no object at all are
    // refused.
    if (!args.is_object())
        return fail("Arguments must be a JSON object");
    auto it = args.find(name);
    if (it == args.end() || it->is_null())
        return json::object();
    if (!it->is_object())
        return fail(fmt::format("Argument {} must be an object", name));
    return *it;
}

// Each handler holds its own shared pointer, so the client lives at least as long as the
// registered commands.
void add_commands(app::CommandRegistry& commands, std::shared_ptr<analytics::Client> client)
{
    // For "track" this gives "plugin:mixpanel|track", the name the page invokes.
    auto name = [](char const* command) { return std::string("plugin:mixpanel|") + command; };
    commands.add(name("track"), [client](json const& args) -> Result<json> {
        auto event = TRY(text_arg(args, "eventName"));
        // Both arguments are read before the client is called, so bad properties record no event.
        auto properties = TRY(object_arg(args, "properties"));
        client->track(event, properties);
        // A default-constructed json is null, the answer of commands that have nothing to return.
        return json();
    });
    commands.add(name("get_distinct_id"), [client](json const&) -> Result<json> { return json(client->distinct_id()); });
    commands.add(name("register"), [client](json const& args) -> Result<json> {
        // This flag is the only difference from register_once, which passes true.
        client->register_properties(TRY(object_arg(args, "properties")), false);
        return json();
    });
    commands.add(name("register_once"), [client](json const& args) -> Result<json> {
        client->register_properties(TRY(object_arg(args, "properties")), true);
        return json();
    });
    commands.add(name("unregister"), [client](json const& args) -> Result<json> {
        client->unregister(TRY(text_arg(args, "propertyName")));
        return json();
    });
    commands.add(name("get_property"), [client](json const& args) -> Result<json> {
        // The client's answer is passed on directly.
        return client->property(TRY(text_arg(args, "propertyName")));
    });
    commands.add(name("identify"), [client](json const& args) -> Result<json> {
        client->identify(TRY(text_arg(args, "distinctId")));
        return json();
    });
    commands.add(name("reset"), [client](json const&) -> Result<json> {
        client->reset();
        return json();
    });
    commands.add(name("time_event"), [client](json const& args) -> Result<json> {
        client->time_event(TRY(text_arg(args, "eventName")));
        return json();
    });
}

}

app::Plugin create_plugin()
{
    return app::Plugin {
        "mixpanel",
        [](app::AppHandle const& app) -> Result<void> {
            auto token = std::string(crash::trim(app.env().mixpanel_token));
            // An empty token only warns: the client and its commands are still set up, so the
            // page's calls find a handler.
            if (token.empty())
                log::warn(log_target, "MIXPANEL_TOKEN is not set. Mixpanel will not be initialized.");
            analytics::Config config;
            config.ip = true;
            auto client = std::make_shared<analytics::Client>(token, std::string(crash::trim(app.env().mixpanel_endpoint)), config, app.env().data_dir);
            // The managed state and the command handlers share this one client.
            app.manage(client);
            add_commands(app.commands(), client);
            return {};
        },
    };
}

} // namespace quorvel_lib::plugins::mixpanel
