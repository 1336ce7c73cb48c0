#pragma once
// Numbers kept as written inside nlohmann trees. The service keeps metadata numbers as they
// were written (integers of any size, decimals of any length, 1.10 with its zero, exponents
// beyond a double's range) and so does the page; an nlohmann tree would turn them into doubles.
// In an exact tree such a number is a binary value of its own subtype holding the number's
// text: parsed JSON never yields a binary value, so nothing else can be taken for one. Integers
// that the tree writes back as they came (all within 64 bits but -0) stay plain integers, so
// that typed readers see them as ever; every other number is kept as written, and a typed
// integer reader refuses it as it refuses 1.5 or 1e30.
//
// An exact tree must be written with `append_exact_text`: the tree's own `dump` would write the
// kept numbers as binary values.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/result.hpp"

namespace quorvel_lib::util {

// A number as written; `token` must be a JSON number.
nlohmann::json exact_number(std::string_view token);

// The written form of a number kept by `exact_number`; none for any other value.
std::optional<std::string_view> exact_number_text(nlohmann::json const& value);

// The whole text as an exact tree, or why not: the same texts as JsonDocument::parse (nesting
// bound, JSON's grammar, valid UTF-8, last duplicate member wins). The message names the
// place of a syntax error ("syntax error at byte N") and never quotes the text.
Result<nlohmann::json, std::string> parse_exact(std::string_view text);

// What a string that is not valid UTF-8 does to the text: it fails it, or its bad bytes become
// U+FFFD, as the tree's own writer does with error_handler_t::replace.
enum class BadText { refuse, replace };

// Appends the compact text of `value`, each kept number as written and everything else as the
// tree's own writer writes it. False (with `out` partly written) when a string is refused.
bool append_exact_text(nlohmann::json const& value, std::string& out, BadText bad = BadText::refuse);

// The compact text of `value`, bad strings replaced.
std::string exact_text(nlohmann::json const& value);

} // namespace quorvel_lib::util
