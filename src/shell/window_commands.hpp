#pragma once
// The shell's own host commands: the application's identity ("plugin:app|...") and the main
// window ("plugin:window|..."): show, close, dragging, the maximise toggle and the getters.

#include "app/app.hpp"
#include "context/application_context.hpp"

namespace quorvel_lib::shell {

void register_app_commands(app::AppHandle const&, context::ApplicationContext const&);
void register_window_commands(app::AppHandle const&);

} // namespace quorvel_lib::shell
