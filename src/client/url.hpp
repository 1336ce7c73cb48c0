#pragma once
// Addresses of the licensing service: the base address of the configuration, the path prefix,
// the account segment of the public address, and the request's own segments. Every segment
// that comes from the page goes through the one encoder here, so an identifier can never add,
// remove or reorder segments of a path.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "client/config.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client {

// Percent-encodes one path segment: controls (tab, LF and CR included), space, '"', '#', '%',
// '/', '<', '>', '?', '\\', '`', '{', '}', DEL and every non-ASCII byte become %XX.
std::string encode_path_segment(std::string_view);

// "", "." and ".." cannot name a record: an empty segment or a dot-segment would change which
// path the request reaches.
Result<void, api::ServiceError> check_path_segment(std::string_view);

// application/x-www-form-urlencoded: letters, digits, '*', '-', '.', '_' unchanged, space as
// '+', every other byte as %XX.
std::string form_encode(std::string_view);

// Query pairs in the order given; the order is part of the wire form.
using QueryPairs = std::vector<std::pair<std::string, nlohmann::json>>;

// "k=v&k=v" from the pairs: texts as they are, numbers in decimal, booleans "true"/"false".
// Any other value (null, list, object) is the URL-encoding kind and nothing is sent.
Result<std::string, api::ServiceError> encode_query(QueryPairs const&);

// An absolute base address taken apart, as far as the client needs it.
struct BaseUrl {
    std::string origin;   // scheme "://" authority
    std::string path;     // "/" when the address has none
    std::string query;    // without '?', or empty
    bool has_query = false;
    std::string fragment; // without '#', or empty
    bool has_fragment = false;

    void append_segment(std::string_view raw);
    std::string text() const;
};

Result<BaseUrl, api::ServiceError> parse_base_url(std::string_view);

// api_url, then api_prefix, then "accounts" and the account when api_url is exactly the public
// address (an account id that is a dot-segment is refused), then the segments (each refused
// when empty or a dot-segment, then encoded).
Result<BaseUrl, api::ServiceError> build_url(ServiceClientConfig const&, std::vector<std::string> const& segments);

} // namespace quorvel_lib::client
