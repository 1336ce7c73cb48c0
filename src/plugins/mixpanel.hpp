#pragma once
// The analytics plugin: the page's analytics commands ("plugin:mixpanel|track" and its
// companions) served by our analytics client, which it puts into the managed state. Token and
// endpoint come from the runtime environment at set-up; every request carries ip=1.

#include "app/app.hpp"

namespace quorvel_lib::plugins::mixpanel {

inline constexpr char const* log_target = "quorvel_lib::plugins::mixpanel";

app::Plugin create_plugin();

} // namespace quorvel_lib::plugins::mixpanel
