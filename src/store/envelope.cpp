#include "store/envelope.hpp"
#include "util/json_depth.hpp"

#include <set>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace quorvel_lib::store {

using Json = nlohmann::json;

std::string write_envelope(Envelope const& e)
{
    // Built by hand: the member order is part of the format, and Base64 needs no escaping.
    return "{\"nonce\":\"" + e.nonce + "\",\"ciphertext\":\"" + e.ciphertext + "\"}";
}

Result<Envelope> read_envelope(std::string_view text)
{
    bool top_is_object = false;
    bool duplicate = false;
    std::string duplicate_name;
    std::set<std::string> seen;
    auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 0 && event == Json::parse_event_t::object_start)
            top_is_object = true;
        if (top_is_object && depth == 1 && event == Json::parse_event_t::key) {
            auto name = parsed.get<std::string>();
            if (!seen.insert(name).second && !duplicate) {
                duplicate = true;
                duplicate_name = name;
            }
        }
        return true;
    };
    if (!util::json_depth_within(text))
        return fail("Invalid settings envelope: nested too deeply");
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end(), watch);
    } catch (Json::parse_error const& e) {
        // Position only: the reader's own text quotes the input.
        return fail(fmt::format("Invalid settings envelope: syntax error at byte {}", e.byte));
    } catch (Json::exception const&) {
        // A number too large for a double is refused with an exception of another kind.
        return fail("Invalid settings envelope: a number out of range");
    }
    if (duplicate)
        return fail(fmt::format("Invalid settings envelope: duplicate field `{}`", duplicate_name));

    Envelope out;
    if (doc.is_array()) {
        if (doc.size() != 2)
            return fail(fmt::format("Invalid settings envelope: array of {} elements, expected 2", doc.size()));
        if (!doc[0].is_string() || !doc[1].is_string())
            return fail("Invalid settings envelope: elements must be strings");
        out.nonce = doc[0].get<std::string>();
        out.ciphertext = doc[1].get<std::string>();
        return out;
    }
    if (!doc.is_object())
        return fail("Invalid settings envelope: expected an object");
    for (auto [name, target] : { std::pair { "nonce", &out.nonce }, std::pair { "ciphertext", &out.ciphertext } }) {
        auto it = doc.find(name);
        if (it == doc.end())
            return fail(fmt::format("Invalid settings envelope: missing field `{}`", name));
        if (!it->is_string())
            return fail(fmt::format("Invalid settings envelope: field `{}` is not a string", name));
        *target = it->get<std::string>();
    }
    return out;
}

} // namespace quorvel_lib::store
