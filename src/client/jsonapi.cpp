#include "client/jsonapi.hpp"

#include <fmt/core.h>

#include "util/excerpt.hpp"
#include "util/utf8.hpp"

namespace quorvel_lib::client::jsonapi {

std::string unexpected(Json const& v)
{
    switch (v.kind()) {
    case Json::Kind::Null: return "null";
    case Json::Kind::Boolean: return fmt::format("boolean `{}`", v.boolean());
    case Json::Kind::Integer: return fmt::format("integer `{}`", v.integer());
    case Json::Kind::Unsigned: return fmt::format("integer `{}`", v.unsigned_integer());
    case Json::Kind::Float: return fmt::format("floating point `{}`", nlohmann::json(v.number()).dump());
    case Json::Kind::String:
        return fmt::format("string {}", util::excerpt(nlohmann::json(std::string(v.string())).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    case Json::Kind::Array: return "sequence";
    case Json::Kind::Object: return "map";
    }
    return "unknown";
}

Message invalid_type(Json const& found, std::string_view expected) { return fmt::format("invalid type: {}, expected {}", unexpected(found), expected); }

namespace {

Message missing(std::string_view name) { return fmt::format("missing field `{}`", name); }

}

std::optional<Message> Fields::open(Json const& value, std::string_view struct_name, std::span<std::string_view const> names, size_t min_len)
{
    present_ = 0;
    if (value.is_array()) {
        size_t size = value.size();
        if (size < min_len || size > names.size())
            return fmt::format("invalid length {}, expected struct {} with {} elements", size, struct_name, names.size());
        size_t index = 0;
        value.each_element([&](Json const& element) {
            put(index++, element);
            return true;
        });
    } else if (value.is_object()) {
        // A repeated member: the last one counts.
        value.each_member([&](std::string_view key, Json const& member) {
            for (size_t i = 0; i < names.size(); ++i) {
                // The first letter settles most mismatches without a call to memcmp.
                if (names[i].size() == key.size() && !key.empty() && names[i][0] == key[0] && names[i] == key) {
                    put(i, member);
                    break;
                }
            }
            return true;
        });
    } else {
        return invalid_type(value, fmt::format("struct {}", struct_name));
    }
    return std::nullopt;
}

std::optional<Message> Field<std::string>::read(Json const* v, std::string_view name, std::string& out)
{
    if (!v)
        return missing(name);
    if (!v->is_string())
        return invalid_type(*v, "a string");
    out = v->string();
    return std::nullopt;
}

std::optional<Message> Field<std::optional<std::string>>::read(Json const* v, std::string_view, std::optional<std::string>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        return invalid_type(*v, "a string");
    out = std::string(v->string());
    return std::nullopt;
}

std::optional<Message> Field<std::optional<std::int32_t>>::read(Json const* v, std::string_view, std::optional<std::int32_t>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->kind() == Json::Kind::Unsigned)
        return fmt::format("invalid value: integer `{}`, expected i32", v->unsigned_integer());
    if (v->kind() == Json::Kind::Integer) {
        auto n = v->integer();
        if (n < INT32_MIN || n > INT32_MAX)
            return fmt::format("invalid value: integer `{}`, expected i32", n);
        out = static_cast<std::int32_t>(n);
        return std::nullopt;
    }
    return invalid_type(*v, "i32");
}

std::optional<Message> Field<bool>::read(Json const* v, std::string_view name, bool& out)
{
    if (!v)
        return missing(name);
    if (!v->is_boolean())
        return invalid_type(*v, "a boolean");
    out = v->boolean();
    return std::nullopt;
}

std::optional<Message> Field<std::optional<bool>>::read(Json const* v, std::string_view, std::optional<bool>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_boolean())
        return invalid_type(*v, "a boolean");
    out = v->boolean();
    return std::nullopt;
}

std::optional<Message> Field<std::optional<std::vector<std::string>>>::read(Json const* v, std::string_view, std::optional<std::vector<std::string>>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_array())
        return invalid_type(*v, "a sequence");
    std::vector<std::string> items;
    items.reserve(v->size());
    std::optional<Message> failure;
    v->each_element([&](Json const& item) {
        if (!item.is_string()) {
            failure = invalid_type(item, "a string");
            return false;
        }
        items.emplace_back(item.string());
        return true;
    });
    if (failure)
        return failure;
    out = std::move(items);
    return std::nullopt;
}

std::optional<Message> Field<std::optional<records::DateTime>>::read(Json const* v, std::string_view, std::optional<records::DateTime>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        return invalid_type(*v, "a formatted date and time string");
    auto parsed = records::parse_rfc3339(v->string());
    if (!parsed)
        return Message("input is not an RFC 3339 date and time");
    out = *parsed;
    return std::nullopt;
}

std::optional<Message> Field<RequiredDateTime>::read(Json const* v, std::string_view name, RequiredDateTime& out)
{
    if (!v)
        return fmt::format("missing field `{}`", name);
    if (v->is_null())
        return invalid_type(*v, "a formatted date and time string");
    std::optional<records::DateTime> parsed;
    if (auto failure = Field<std::optional<records::DateTime>>::read(v, name, parsed))
        return failure;
    out.value = *parsed;
    return std::nullopt;
}

std::optional<Message> Field<records::JsonObject>::read(Json const* v, std::string_view, records::JsonObject& out)
{
    if (!v) {
        out = records::JsonObject();
        return std::nullopt;
    }
    if (!v->is_object())
        return invalid_type(*v, "a map");
    out = records::JsonObject::from_text(v->text());
    return std::nullopt;
}

std::optional<Message> Field<std::optional<records::JsonObject>>::read(Json const* v, std::string_view name, std::optional<records::JsonObject>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    records::JsonObject object;
    if (auto failure = Field<records::JsonObject>::read(v, name, object))
        return failure;
    out = std::move(object);
    return std::nullopt;
}

std::optional<Message> Field<nlohmann::json>::read(Json const* v, std::string_view, nlohmann::json& out)
{
    out = v ? v->tree() : nlohmann::json(nullptr);
    return std::nullopt;
}

namespace {

constexpr std::array<std::string_view, 1> data_names { "data" };
constexpr std::array<std::string_view, 1> id_names { "id" };
constexpr std::array<std::string_view, 4> resource_names { "id", "type", "attributes", "relationships" };

// {"data": {"id": ...}}: the id, straight into `out`; none when the data is missing or null.
std::optional<Message> read_relationship(Json const& value, std::optional<std::string>& out)
{
    Fields rel;
    if (auto failure = rel.open(value, "RelationshipData", data_names, 0))
        return failure;
    Json const* data = rel.get(0);
    if (!data || data->is_null())
        return std::nullopt;
    Fields id_fields;
    if (auto failure = id_fields.open(*data, "RelationshipId", id_names, 1))
        return failure;
    if (auto failure = Field<std::string>::read(id_fields.get(0), "id", out.emplace())) {
        out.reset();
        return failure;
    }
    return std::nullopt;
}

}

std::optional<Message> read_relationships(Json const& value, std::string_view struct_name, std::span<std::string_view const> names,
    std::span<std::optional<std::string>> out)
{
    Fields fields;
    if (auto failure = fields.open(value, struct_name, names, 0))
        return failure;
    for (size_t i = 0; i < names.size(); ++i) {
        Json const* rel = fields.get(i);
        if (!rel || rel->is_null())
            continue;
        if (auto failure = read_relationship(*rel, out[i]))
            return failure;
    }
    return std::nullopt;
}

Result<RawResource, Message> read_raw_resource(Json const& value, std::string_view struct_name, std::string_view relationships_struct,
    std::span<std::string_view const> relationships, std::span<std::optional<std::string>> related)
{
    Fields fields;
    if (auto failure = fields.open(value, struct_name, resource_names, 3))
        return refuse(std::move(*failure));
    RawResource out;
    if (auto failure = Field<std::string>::read(fields.get(0), "id", out.id))
        return refuse(std::move(*failure));
    std::string type;
    if (auto failure = Field<std::string>::read(fields.get(1), "type", type))
        return refuse(std::move(*failure));
    Json const* attributes = fields.get(2);
    if (!attributes)
        return refuse(missing("attributes"));
    out.attributes = *attributes;
    if (Json const* rel = fields.get(3)) {
        out.has_relationships = true;
        if (auto failure = read_relationships(*rel, relationships_struct, relationships, related))
            return refuse(std::move(*failure));
    }
    return out;
}

Message concealed_failure(std::string_view attribute, Json const* value)
{
    char const* what = !value ? "required member is missing" : value->is_null() ? "required member is null" : "value of the wrong kind";
    return fmt::format("at attributes.{}: {}", attribute, what);
}

Result<Json, Message> envelope_data(Json const& document, std::string_view envelope_struct)
{
    Fields fields;
    if (auto failure = fields.open(document, envelope_struct, data_names, 1))
        return refuse(std::move(*failure));
    Json const* data = fields.get(0);
    if (!data)
        return refuse(missing("data"));
    return *data;
}

} // namespace quorvel_lib::client::jsonapi
