#pragma once
// The link opener: "plugin:opener|open_url" hands mail, telephone and web addresses to the
// system's default handler; its page script sends external links there instead of into the
// main window.

#include <functional>
#include <string>

#include "app/app.hpp"

namespace quorvel_lib::shell::opener {

using Launcher = std::function<Result<void>(std::string const& url)>;

app::Plugin create_plugin();
// With a launcher of the caller's, so that tests open nothing.
app::Plugin create_plugin_with(Launcher);

} // namespace quorvel_lib::shell::opener
