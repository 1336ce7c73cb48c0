#pragma once
// Bytes from the operating system's secure random source, and random (version 4) UUIDs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "util/result.hpp"

namespace quorvel_lib::platform {

Result<void> secure_random(std::span<std::uint8_t> out);

// Hyphenated lower-case text form, 36 characters.
Result<std::string> uuid_v4();

} // namespace quorvel_lib::platform
