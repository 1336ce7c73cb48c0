#pragma once
// Per-user directories of the application, after the XDG base-directory conventions.

#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace quorvel_lib::platform {

inline constexpr char const* bundle_identifier = "studio.halvenby.quorvel";

// $XDG_DATA_HOME (or ~/.local/share) joined with the bundle identifier; empty when no home
// directory can be found.
std::filesystem::path user_data_dir();
// $XDG_STATE_HOME (or ~/.local/state) joined with the bundle identifier; empty likewise.
std::filesystem::path user_log_dir();

// Creates the directory and any missing ancestors, each new one with mode 0700 (the settings
// and logs are for their owner only). An existing directory is left as it is.
Result<void> ensure_private_dir(std::filesystem::path const&);

} // namespace quorvel_lib::platform
