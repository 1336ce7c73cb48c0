#pragma once
// Native message and confirmation dialogs; the page script answers the page's alert and
// confirm with them.

#include "app/app.hpp"

namespace quorvel_lib::shell::dialog {

app::Plugin create_plugin();

} // namespace quorvel_lib::shell::dialog
