#pragma once
// The crash-reporting service's DSN, "https://<public key>@<host>[:port][/path]/<project id>",
// and what it yields: the envelope endpoint and the authentication header.

#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quorvel_lib::crash {

struct Dsn {
    std::string scheme;     // "https", or "http" for a loopback stand-in
    std::string public_key;
    std::string host;       // with ":port" when one is given
    std::string path;       // prefix before the project id, "" or "/sub"
    std::string project_id;

    std::string envelope_url() const;
    // The "X-Sentry-Auth" header line, naming this client.
    std::string auth_header() const;
    // The DSN again, as the envelope header carries it.
    std::string to_string() const;
};

// Surrounding whitespace is removed first; an empty text is not a DSN either.
Result<Dsn> parse_dsn(std::string_view text);

std::string_view trim(std::string_view);

} // namespace quorvel_lib::crash
