/*
 * Takes credentials and request payloads out of text and JSON. current_secrets lists the
 * configured token and license key; scrub accepts such a list, walks a JSON value and hands its
 * strings to scrub_text. Members are judged by name first, so a value under a telling key is
 * replaced whole, whatever its type. Numbers, booleans and nulls elsewhere pass unchanged.
 */
#include "crash/scrub.hpp"

#include <algorithm>
#include <regex>

#include "client/config.hpp"

namespace quorvel_lib::crash {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool names_credential(std::string const& key)
{
    static char const* const words[] = { "token", "authorization", "password", "passwd", "secret", "cookie",
        "api_key", "apikey", "license_key", "licensekey", "credential", "bearer" };
    auto k = lower(key);
    // A match anywhere in the lowercased name counts, so "X-Auth-Token" is caught by "token";
    // names_payload wants the whole name instead.
    return std::any_of(std::begin(words), std::end(words), [&](char const* w) { return k.find(w) != std::string::npos; });
}

// Members that carry a procedure's input or result on the bridge.
bool names_payload(std::string const& key)
{
    auto k = lower(key);
    return k == "input" || k == "payload" || k == "params" || k == "jsonrpc";
}

bool is_rpc_message(nlohmann::json const& o)
{
    if (o.contains("jsonrpc"))
        return true;
    // A message without the "jsonrpc" member is still recognized when params is an object with a
    // path.
    auto p = o.find("params");
    return p != o.end() && p->is_object() && p->contains("path");
}

}

std::vector<std::string> current_secrets()
{
    std::vector<std::string> out;
    auto config = client::get_client_config();
    if (!config)
        return out;
    if (config->token && !config->token->empty())
        out.push_back(*config->token);
    if (config->license_key && !config->license_key->empty())
        out.push_back(*config->license_key);
    return out;
}

std::string scrub_text(std::string text, std::vector<std::string> const& secrets)
{
    // Text that quotes a bridge message would carry a payload: nothing of it is kept.
    static char const* const rpc_marks[] = { "rpc:transport", "\"jsonrpc\"", "\"params\"", "\"input\"" };
    for (auto mark : rpc_marks) {
        if (text.find(mark) != std::string::npos)
            return filtered;
    }
    for (auto const& secret : secrets) {
        // An empty string is found at every position, so replacing it would never end.
        if (secret.empty())
            continue;
        for (auto pos = text.find(secret); pos != std::string::npos; pos = text.find(secret, pos))
            text.replace(pos, secret.size(), filtered);
    }
    static std::regex const bearer(R"((Bearer|Token)\s+[^\s"',;]+)", std::regex::icase);
    static std::regex const service_token(R"(\b(admin|prod|user|activ|env|dev)-[0-9A-Za-z]{32,}\b)");
    // The pattern needs a hyphen, so text without one is spared the regex search.
    if (text.find('-') != std::string::npos)
        text = std::regex_replace(text, service_token, filtered);
    // $1 keeps the scheme word: "Bearer abc" loses only "abc".
    text = std::regex_replace(text, bearer, std::string("$1 ") + filtered);
    return text;
}

nlohmann::json scrub(nlohmann::json value, std::vector<std::string> const& secrets)
{
    if (value.is_string())
        return scrub_text(value.get<std::string>(), secrets);
    if (value.is_array()) {
        for (auto& element : value)
            element = scrub(std::move(element), secrets);
        return value;
    }
    if (!value.is_object())
        return value;
    // A message is replaced as a whole, the siblings of params included; in an object that is not
    // a message, params costs only that one member.
    if (is_rpc_message(value))
        return filtered;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (names_credential(it.key()) || names_payload(it.key()))
            it.value() = filtered;
        else
            it.value() = scrub(std::move(it.value()), secrets);
    }
    return value;
}

} // namespace quorvel_lib::crash
