#include "client/url.hpp"

#include <fmt/core.h>

#include <cctype>

#include "util/json_exact.hpp"

namespace quorvel_lib::client {

using api::ServiceError;
using api::ServiceErrorKind;

namespace {

constexpr char hex[] = "0123456789ABCDEF";

void put_escaped(std::string& out, unsigned char c)
{
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

bool escaped_in_segment(unsigned char c)
{
    if (c < 0x20 || c >= 0x7F)
        return true;
    switch (c) {
    case ' ': case '"': case '#': case '%': case '/': case '<': case '>':
    case '?': case '\\': case '`': case '{': case '}':
        return true;
    default:
        return false;
    }
}

bool is_dot_segment(std::string_view segment) { return segment == "." || segment == ".."; }

bool scheme_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

}

std::string encode_path_segment(std::string_view segment)
{
    std::string out;
    out.reserve(segment.size());
    for (unsigned char c : segment) {
        if (escaped_in_segment(c))
            put_escaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

Result<void, ServiceError> check_path_segment(std::string_view segment)
{
    if (segment.empty())
        return fail(ServiceError::with_text(ServiceErrorKind::InvalidPathSegment, "an identifier cannot be empty"));
    if (is_dot_segment(segment))
        return fail(ServiceError::with_text(ServiceErrorKind::InvalidPathSegment, fmt::format("\"{}\" cannot name a record", segment)));
    return {};
}

std::string form_encode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            put_escaped(out, c);
    }
    return out;
}

Result<std::string, ServiceError> encode_query(QueryPairs const& pairs)
{
    std::string out;
    for (auto const& [key, value] : pairs) {
        std::string text;
        if (value.is_string())
            text = value.get_ref<std::string const&>();
        else if (value.is_boolean())
            text = value.get<bool>() ? "true" : "false";
        else if (value.is_number())
            text = value.dump();
        else if (auto written = util::exact_number_text(value))
            text = *written;
        else
            return fail(ServiceError::with_text(ServiceErrorKind::UrlEncoding, "unsupported value"));
        if (!out.empty())
            out += '&';
        out += form_encode(key);
        out += '=';
        out += form_encode(text);
    }
    return out;
}

Result<BaseUrl, ServiceError> parse_base_url(std::string_view text)
{
    auto parse_error = [](char const* why) { return fail(ServiceError::with_text(ServiceErrorKind::UrlParse, why)); };

    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return parse_error("relative URL without a base");
    for (size_t i = 0; i < colon; ++i)
        if (!scheme_char(text[i]))
            return parse_error("relative URL without a base");
    std::string_view rest = text.substr(colon + 1);
    // Without "//" an address has no hierarchical path to carry segments (mailto:, data:).
    if (rest.substr(0, 2) != "//")
        return fail(ServiceError::with_text(ServiceErrorKind::InvalidUrl, ""));
    rest.remove_prefix(2);

    size_t authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    size_t at = authority.rfind('@');
    std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host = host_port;
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos)
            return parse_error("invalid IPv6 address");
        std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return parse_error("invalid IPv6 address");
        host = host.substr(0, close + 1);
        if (after.size() > 1)
            for (char c : after.substr(1))
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return parse_error("invalid port number");
    } else if (size_t pc = host_port.rfind(':'); pc != std::string_view::npos) {
        host = host_port.substr(0, pc);
        for (char c : host_port.substr(pc + 1))
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return parse_error("invalid port number");
    }
    if (host.empty())
        return parse_error("empty host");
    for (unsigned char c : authority)
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == '\\' || c == '^' || c == '|' || c == '"' || c == '`')
            return parse_error("invalid domain character");

    BaseUrl url;
    url.origin = std::string(text.substr(0, colon + 3)) + std::string(authority);
    std::string_view tail = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    size_t hash = tail.find('#');
    if (hash != std::string_view::npos) {
        url.has_fragment = true;
        url.fragment = tail.substr(hash + 1);
        tail = tail.substr(0, hash);
    }
    size_t question = tail.find('?');
    if (question != std::string_view::npos) {
        url.has_query = true;
        url.query = tail.substr(question + 1);
        tail = tail.substr(0, question);
    }
    for (unsigned char c : tail)
        if (c <= 0x20 || c == 0x7F)
            return parse_error("invalid path character");
    url.path = tail.empty() ? "/" : std::string(tail);
    return url;
}

void BaseUrl::append_segment(std::string_view raw)
{
    if (path != "/")
        path += '/';
    path += encode_path_segment(raw);
}

std::string BaseUrl::text() const
{
    std::string out = origin + path;
    if (has_query)
        out += "?" + query;
    if (has_fragment)
        out += "#" + fragment;
    return out;
}

Result<BaseUrl, ServiceError> build_url(ServiceClientConfig const& config, std::vector<std::string> const& segments)
{
    for (auto const& segment : segments)
        TRY(check_path_segment(segment));
    BaseUrl url = TRY(parse_base_url(config.api_url));
    url.append_segment(config.api_prefix);
    // Byte for byte: a trailing slash or another spelling is a self-hosted address.
    if (config.api_url == public_api_url()) {
        // The account id comes from the user's settings; as a dot-segment it would climb out of
        // the account's path on any server or proxy that normalises paths.
        if (is_dot_segment(config.account))
            return fail(ServiceError::with_text(ServiceErrorKind::InvalidPathSegment,
                fmt::format("\"{}\" cannot name an account", config.account)));
        url.append_segment("accounts");
        url.append_segment(config.account);
    }
    for (auto const& segment : segments)
        url.append_segment(segment);
    return url;
}

} // namespace quorvel_lib::client
