#pragma once
// The crash-reporting plugin: the page-side reporter (window.Sentry) added to the page, and the
// two commands through which it hands its envelopes and breadcrumbs to the native client.

#include <memory>
#include <string_view>

#include "app/app.hpp"
#include "crash/client.hpp"

namespace quorvel_lib::plugins::sentry {

// The script that defines window.Sentry in the page.
std::string_view reporter_script();

// The client is the one made by crash::initialize; the plugin also puts it into the managed state.
app::Plugin create_plugin(std::shared_ptr<crash::Client> client);

} // namespace quorvel_lib::plugins::sentry
