#pragma once
// Puts a new executable in place of the running one.

#include <filesystem>
#include <span>

#include "util/result.hpp"

namespace quorvel_lib::updater {

// Writes the bytes to a temporary file beside the target, gives it the target's mode, syncs
// it and renames it over the target, so the target is at every moment either the old or the
// new file whole. A symbolic link is followed: the file it names is replaced. The running
// process keeps its open image of the old file.
Result<void> replace_executable(std::filesystem::path const& target, std::span<unsigned char const> bytes);

} // namespace quorvel_lib::updater
