#pragma once
// Standard Base64 with "=" padding. Decoding accepts only the canonical text: correct padding,
// no whitespace, and zero leftover bits in the last data character.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quorvel_lib::store::base64 {

std::string encode(std::span<std::uint8_t const>);
Result<std::vector<std::uint8_t>> decode(std::string_view);

} // namespace quorvel_lib::store::base64
