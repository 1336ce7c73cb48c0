#pragma once
// The machine's identifier: the settings key is derived from it, so the settings file can be
// read only on the machine that wrote it.

#include <filesystem>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace quorvel_lib::platform {

// The places the identifier is looked for, in order: systemd's, then D-Bus's copy.
std::vector<std::filesystem::path> default_machine_id_files();

// The first line of the first readable, non-empty file, with surrounding whitespace removed.
Result<std::string> read_machine_id(std::vector<std::filesystem::path> const& files = default_machine_id_files());

} // namespace quorvel_lib::platform
