#pragma once
// A bound on how deeply the JSON texts that reach the core may nest. The JSON library copies,
// compares and writes values recursively, so a text nested deeply enough would overflow the
// stack of whichever thread touched it; no record the console exchanges comes anywhere near
// the bound.

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel_lib::util {

inline constexpr std::size_t json_depth_limit = 256;

// False when an array or object in `text` lies deeper than `limit`. Brackets inside strings do
// not count. Malformed text is not judged here: the parser still rejects it.
bool json_depth_within(std::string_view text, std::size_t limit = json_depth_limit);

// The parsed value, or a discarded value when the text is not JSON or nests too deeply.
nlohmann::json parse_json_bounded(std::string_view text);

} // namespace quorvel_lib::util
