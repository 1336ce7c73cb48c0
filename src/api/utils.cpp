#include "api/utils.hpp"

namespace quorvel_lib::api {

Result<std::optional<records::DateTime>, RpcError> parse_datetime(std::optional<std::string> const& text)
{
    if (!text)
        return std::optional<records::DateTime> {};
    auto parsed = records::parse_rfc3339(*text);
    if (!parsed)
        return fail(RpcError::bad_request("Invalid datetime format. Use RFC3339 format (e.g., '2025-12-31T23:59:59Z')"));
    return std::optional<records::DateTime>(*parsed);
}

} // namespace quorvel_lib::api
