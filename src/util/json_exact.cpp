/*
 * Builds nlohmann trees from parsed JSON and writes them back without changing how their numbers
 * are spelled. `parse_exact` has `JsonDocument` read the text, and `tree_of` then copies the
 * result value by value, wrapping numbers that need it through `exact_number`. `append_exact_text`
 * walks a tree the other way and asks `exact_number_text` about each value before treating it as
 * ordinary JSON. When parsing fails, `fault_text` reads the text a second time, only to find where
 * the syntax breaks.
 */
#include "util/json_exact.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "util/json_view.hpp"

namespace quorvel_lib::util {

namespace {

using Json = nlohmann::json;

// 'N', for number; any subtype would do, as no other binary value enters the console's trees.
constexpr std::uint8_t number_subtype = 0x4e;

// Strings and number texts are copied, so the tree outlives the document behind `v`. The recursion
// goes no deeper than the nesting that parsing accepted.
Json tree_of(JsonView const& v)
{
    switch (v.kind()) {
    case JsonView::Kind::Null: return nullptr;
    case JsonView::Kind::Boolean: return v.boolean();
    case JsonView::Kind::String: return std::string(v.string());
    case JsonView::Kind::Integer: {
        auto value = v.integer();
        if (value == 0) {
            // -0 is read as 0 and only its text tells them apart.
            if (auto text = v.text(); text != "0")
                return exact_number(text);
        }
        // As nlohmann's own parser holds them: what is not negative is unsigned.
        if (value >= 0)
            return static_cast<std::uint64_t>(value);
        return value;
    }
    case JsonView::Kind::Unsigned: return v.unsigned_integer();
    // The double itself is never read. 1.10 arrives here with the text "1.10", and so does
    // 18446744073709551616, one past 64 bits, which the document holds as a double beside its
    // written digits.
    case JsonView::Kind::Float: return exact_number(v.text());
    case JsonView::Kind::Array: {
        Json out = Json::array();
        v.each_element([&](JsonView const& item) {
            out.push_back(tree_of(item));
            return true;
        });
        return out;
    }
    case JsonView::Kind::Object: {
        Json out = Json::object();
        v.each_member([&](std::string_view key, JsonView const& item) {
            // Assigning by key lets a later duplicate replace an earlier one: {"a":1,"a":2} yields
            // 2. The tree sorts its keys, so the order of members in the text is lost.
            out[std::string(key)] = tree_of(item);
            return true;
        });
        return out;
    }
    }
    return nullptr;
}

// Finds where a text stops being JSON, for a message that names the place without quoting it.
// Reads without building anything; a number beyond a double's range, which this reader refuses
// but the exact reader takes, is no fault and gives no place.
struct FaultPlace final : nlohmann::json_sax<Json> {
    std::optional<std::size_t> byte;

    // Each event returns true to keep the reader going; false would end the read.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, string_t const&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, std::string const&, Json::exception const& e) override
    {
        // An out-of-range number is reported through this same call but with another exception
        // type, so the type decides whether a place is noted.
        if (dynamic_cast<Json::parse_error const*>(&e))
            byte = position;
        return false;
    }
};

// A place wins over `reason`: {"a":} gives "syntax error at byte 6", while text that is only
// nested too deeply keeps the reason passed in.
std::string fault_text(std::string_view text, std::string reason)
{
    FaultPlace place;
    try {
        Json::sax_parse(text, &place);
    } catch (std::exception const&) {
        // No place, then: the reason alone says what is wrong.
    }
    return place.byte ? "syntax error at byte " + std::to_string(*place.byte) : std::move(reason);
}

bool append_scalar(Json const& value, std::string& out, BadText bad)
{
    try {
        // `dump` finishes before anything is appended, so a refused string leaves `out` as it was.
        out += value.dump(-1, ' ', false, bad == BadText::replace ? Json::error_handler_t::replace : Json::error_handler_t::strict);
        return true;
    } catch (nlohmann::json::exception const&) {
        return false;
    }
}

}

Json exact_number(std::string_view token)
{
    return Json::binary(std::vector<std::uint8_t>(token.begin(), token.end()), number_subtype);
}

// The view points into `value`, so it holds only while that value lives unchanged.
std::optional<std::string_view> exact_number_text(Json const& value)
{
    if (!value.is_binary())
        return std::nullopt;
    auto const& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != number_subtype)
        return std::nullopt;
    return std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

Result<Json, std::string> parse_exact(std::string_view text)
{
    auto document = JsonDocument::parse(text);
    if (!document)
        return Failure<std::string> { fault_text(text, std::move(document).error()) };
    return tree_of(document.value().root());
}

bool append_exact_text(Json const& value, std::string& out, BadText bad)
{
    // This comes first because a kept number is neither object nor array and would otherwise fall
    // through to `dump`.
    if (auto number = exact_number_text(value)) {
        out += *number;
        return true;
    }
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto const& [key, item] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            // Wrapping the key as a value gets it quoted, escaped and held to the same `bad` rule
            // as other strings.
            if (!append_scalar(Json(key), out, bad))
                return false;
            out += ':';
            if (!append_exact_text(item, out, bad))
                return false;
        }
        out += '}';
        return true;
    }
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (auto const& item : value) {
            if (!first)
                out += ',';
            first = false;
            if (!append_exact_text(item, out, bad))
                return false;
        }
        out += ']';
        return true;
    }
    return append_scalar(value, out, bad);
}

std::string exact_text(Json const& value)
{
    std::string out;
    // The result can be ignored, since replacing bad bytes leaves no string to refuse.
    append_exact_text(value, out, BadText::replace);
    return out;
}

} // namespace quorvel_lib::util
