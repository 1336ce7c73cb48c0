#include "client/config.hpp"

#include <fmt/core.h>

#include <mutex>
#include <shared_mutex>

#include "build_config.hpp"

namespace quorvel_lib::client {

namespace {

std::shared_mutex g_lock;
std::string g_public_url = build_config::public_api_url;
ServiceClientConfig* g_config = nullptr; // created on first use, after the public URL is known

ServiceClientConfig& current()
{
    if (!g_config)
        g_config = new ServiceClientConfig(ServiceClientConfig::defaults());
    return *g_config;
}

std::string render(std::optional<std::string> const& v) { return v ? fmt::format("Some(\"{}\")", *v) : "None"; }

}

void set_public_api_url(std::string url)
{
    std::unique_lock lock(g_lock);
    bool was_default = !g_config || g_config->api_url == g_public_url;
    g_public_url = std::move(url);
    if (was_default)
        current().api_url = g_public_url;
}

std::string public_api_url()
{
    std::shared_lock lock(g_lock);
    return g_public_url;
}

ServiceClientConfig ServiceClientConfig::defaults()
{
    ServiceClientConfig c;
    c.api_url = g_public_url;
    return c;
}

std::string ServiceClientConfig::render_masked() const
{
    return fmt::format("ServiceClientConfig {{ api_url: \"{}\", api_version: \"{}\", api_prefix: \"{}\", account: \"{}\", environment: {}, "
                       "user_agent: {}, product: \"{}\", package: \"{}\", license_key: {}, public_key: {}, platform: {}, "
                       "max_clock_drift: {}, verify_keygen_signature: {}, token: {} }}",
        api_url, api_version, api_prefix, account, render(environment), render(user_agent), product, package,
        license_key ? "Some(<masked>)" : "None", render(public_key), render(platform),
        max_clock_drift ? fmt::format("Some({})", *max_clock_drift) : "None",
        verify_keygen_signature ? fmt::format("Some({})", *verify_keygen_signature) : "None",
        token ? "Some(<masked>)" : "None");
}

Result<void, api::ServiceError> set_client_config(ServiceClientConfig config)
{
    // A std::shared_mutex cannot be poisoned: a writer that fails leaves it released and the
    // record whole, so "Config lock poisoned" never arises here.
    std::unique_lock lock(g_lock);
    current() = std::move(config);
    return {};
}

Result<ServiceClientConfig, api::ServiceError> get_client_config()
{
    {
        std::shared_lock lock(g_lock);
        if (g_config)
            return *g_config;
    }
    std::unique_lock lock(g_lock);
    return current();
}

} // namespace quorvel_lib::client
