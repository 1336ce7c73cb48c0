/*
 * Turns a stored account into a client configuration and installs it through the client functions.
 * The service object has no fields of its own, so config_for can be static and depends only on the
 * account and the client's settings.
 */
#include "services/keygen.hpp"

#include <cstdio>

#include "util/log.hpp"

namespace quorvel_lib::services {

namespace {

constexpr char const* target = "quorvel_lib::services::keygen";

// rfind with position 0 can match only at the start, so the rest of the string is not searched.
bool starts_with(std::string const& s, char const* prefix) { return s.rfind(prefix, 0) == 0; }

}

Result<std::shared_ptr<KeygenService>> KeygenService::register_in(app::AppHandle const& app)
{
    // Every later request builds its address from this, so it is set before any account is.
    if (!app.env().public_api_url.empty())
        client::set_public_api_url(app.env().public_api_url);
    auto service = std::make_shared<KeygenService>();
    app.manage(service);
    return service;
}

client::ServiceClientConfig KeygenService::config_for(AccountConfig const& account)
{
    client::ServiceClientConfig c = client::ServiceClientConfig::defaults();
    if (account.domain.empty())
        c.api_url = client::public_api_url();
    else if (starts_with(account.domain, "http://") || starts_with(account.domain, "https://"))
        c.api_url = account.domain;
    else
        c.api_url = "https://" + account.domain;
    c.api_version = client::api_version;
    c.api_prefix = client::api_prefix;
    c.account = account.account_id;
    c.user_agent = client::console_user_agent;
    c.token = account.token;
    // Both optional settings are left unset, whatever the defaults hold.
    c.max_clock_drift.reset();
    c.verify_keygen_signature.reset();
    return c;
}

Result<void> KeygenService::configure_from_account(AccountConfig const& account)
{
    auto config = config_for(account);
    // Printed before the configuration is moved into the client, so the line appears even when the
    // client refuses it.
    std::printf("Configuring keygen with: %s\n", config.render_masked().c_str());
    std::fflush(stdout);
    if (auto r = client::set_client_config(std::move(config)); !r)
        return fail(r.error().display());
    log::info(target, "Keygen configured for account: {}", account.name);
    return {};
}

Result<void> KeygenService::clear_config()
{
    if (auto r = client::set_client_config(client::ServiceClientConfig::defaults()); !r)
        return fail(r.error().display());
    log::info(target, "Keygen configuration cleared");
    return {};
}

} // namespace quorvel_lib::services
