#pragma once

#include <optional>
#include <string>

#include "api/error.hpp"
#include "records/datetime.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api {

// Optional RFC 3339 input from the page to an optional UTC instant; 400 when it does not parse.
Result<std::optional<records::DateTime>, RpcError> parse_datetime(std::optional<std::string> const& text);

} // namespace quorvel_lib::api
