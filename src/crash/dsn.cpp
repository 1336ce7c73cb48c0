/*
 * Takes a DSN apart from left to right and builds the request address and the authentication
 * header from the pieces. Each piece is checked against a narrow set of characters before it is
 * used, so no space or line break from the text can reach either string. Parsing stops at the
 * first bad piece and returns no partly filled value.
 */
#include "crash/dsn.hpp"

#include <algorithm>

#include "crash/release.hpp"

namespace quorvel_lib::crash {

namespace {

bool all_of(std::string_view s, bool (*accept)(char))
{
    // std::all_of is true for an empty range; the extra test is what refuses an empty key, host or
    // project id.
    return !s.empty() && std::all_of(s.begin(), s.end(), accept);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_key_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Host names, IPv4 and bracketed IPv6 literals, with an optional port.
bool is_host_char(char c) { return is_key_char(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'; }
bool is_path_char(char c) { return is_key_char(c) || c == '/' || c == '-' || c == '_' || c == '.'; }

}

std::string_view trim(std::string_view s)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

Result<Dsn> parse_dsn(std::string_view text)
{
    text = trim(text);
    if (text.empty())
        return fail("The DSN is empty");
    Dsn dsn;
    auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos)
        return fail("The DSN has no scheme");
    dsn.scheme = std::string(text.substr(0, scheme_end));
    // The comparison is case-sensitive: "HTTPS" is refused.
    if (dsn.scheme != "https" && dsn.scheme != "http")
        return fail("The DSN's scheme is neither https nor http");
    auto rest = text.substr(scheme_end + 3);
    auto at = rest.find('@');
    if (at == std::string_view::npos)
        return fail("The DSN has no public key");
    // A secret key after ":" is obsolete; the public key alone authenticates.
    auto key = rest.substr(0, at);
    // Without a ":" find gives npos, and substr then keeps the whole key.
    key = key.substr(0, key.find(':'));
    if (!all_of(key, is_key_char))
        return fail("The DSN's public key is malformed");
    dsn.public_key = std::string(key);
    rest = rest.substr(at + 1);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return fail("The DSN has no project id");
    if (!all_of(rest.substr(0, slash), is_host_char))
        return fail("The DSN's host is malformed");
    dsn.host = std::string(rest.substr(0, slash));
    auto path = rest.substr(slash);
    // One slash is always left, so the rfind below cannot fail. A path of "/" alone gives an empty
    // project id, which is refused.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    // "/base/7//" has been cut to "/base/7", which gives project "7" and path "/base"; "/7" gives
    // an empty path, which is allowed.
    auto last = path.rfind('/');
    auto project = path.substr(last + 1);
    if (!all_of(project, is_digit))
        return fail("The DSN's project id is not a number");
    // Kept as text, so a long id cannot overflow and leading zeros survive.
    dsn.project_id = std::string(project);
    dsn.path = std::string(path.substr(0, last));
    if (!dsn.path.empty() && !all_of(dsn.path, is_path_char))
        return fail("The DSN's path is malformed");
    return dsn;
}

std::string Dsn::envelope_url() const
{
    // The path is either empty or starts with "/", so it joins the host directly: "/base" and "7"
    // end in "/base/api/7/envelope/".
    return scheme + "://" + host + path + "/api/" + project_id + "/envelope/";
}

std::string Dsn::auth_header() const
{
    return "X-Sentry-Auth: Sentry sentry_version=7, sentry_client=" + client_name() + ", sentry_key=" + public_key;
}

std::string Dsn::to_string() const
{
    // Leaves out an old secret key and trailing slashes; parsing the result gives the same pieces
    // again.
    return scheme + "://" + public_key + "@" + host + path + "/" + project_id;
}

} // namespace quorvel_lib::crash
