#pragma once
// A start-up that cannot go on ends the process; started from a menu, standard error reaches
// no one, so a desktop session also gets the reason in a message dialog.

#include <filesystem>
#include <string>

namespace quorvel_lib::shell {

// Shows the error and the settings file's path in a modal error dialog and returns once the
// user has closed it. Without a display (a headless run) it does nothing: standard error is
// the whole report there.
void show_fatal_error(std::string const& text, std::filesystem::path const& settings_file);

} // namespace quorvel_lib::shell
