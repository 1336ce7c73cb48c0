#include "client/jsonapi.hpp"

#include <fmt/core.h>

namespace quorvel_lib::client::jsonapi {

std::string unexpected(Json const& v)
{
    switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.dump());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
    case Json::value_t::string: return fmt::format("string {}", v.dump(-1, ' ', false, Json::error_handler_t::replace));
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unknown";
    }
}

Message invalid_type(Json const& found, std::string_view expected) { return fmt::format("invalid type: {}, expected {}", unexpected(found), expected); }

namespace {

Message missing(std::string_view name) { return fmt::format("missing field `{}`", name); }

}

Result<Fields, Message> Fields::open(Json const& value, std::string_view struct_name, std::span<std::string_view const> names, size_t min_len)
{
    std::string expected = fmt::format("struct {}", struct_name);
    if (value.is_array()) {
        if (value.size() < min_len || value.size() > names.size())
            return refuse(fmt::format("invalid length {}, expected {} with {} elements", value.size(), expected, names.size()));
    } else if (!value.is_object()) {
        return refuse(invalid_type(value, expected));
    }
    Fields f;
    f.value_ = &value;
    f.names_ = names;
    return f;
}

Json const* Fields::get(size_t index) const
{
    if (value_->is_array())
        return index < value_->size() ? &(*value_)[index] : nullptr;
    auto it = value_->find(names_[index]);
    return it == value_->end() ? nullptr : &*it;
}

std::optional<Message> Field<std::string>::read(Json const* v, std::string_view name, std::string& out)
{
    if (!v)
        return missing(name);
    if (!v->is_string())
        return invalid_type(*v, "a string");
    out = v->get_ref<std::string const&>();
    return std::nullopt;
}

std::optional<Message> Field<std::optional<std::string>>::read(Json const* v, std::string_view, std::optional<std::string>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        return invalid_type(*v, "a string");
    out = v->get_ref<std::string const&>();
    return std::nullopt;
}

std::optional<Message> Field<std::optional<std::int32_t>>::read(Json const* v, std::string_view, std::optional<std::int32_t>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number_unsigned()) {
        auto n = v->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT32_MAX))
            return fmt::format("invalid value: integer `{}`, expected i32", n);
        out = static_cast<std::int32_t>(n);
        return std::nullopt;
    }
    if (v->is_number_integer()) {
        auto n = v->get<std::int64_t>();
        if (n < INT32_MIN || n > INT32_MAX)
            return fmt::format("invalid value: integer `{}`, expected i32", n);
        out = static_cast<std::int32_t>(n);
        return std::nullopt;
    }
    return invalid_type(*v, "i32");
}

std::optional<Message> Field<std::optional<bool>>::read(Json const* v, std::string_view, std::optional<bool>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_boolean())
        return invalid_type(*v, "a boolean");
    out = v->get<bool>();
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
    for (auto const& item : *v) {
        if (!item.is_string())
            return invalid_type(item, "a string");
        items.push_back(item.get_ref<std::string const&>());
    }
    out = std::move(items);
    return std::nullopt;
}

std::optional<Message> Field<std::optional<records::DateTime>>::read(Json const* v, std::string_view, std::optional<records::DateTime>& out)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        return invalid_type(*v, "a formatted date and time string");
    auto parsed = records::parse_rfc3339(v->get_ref<std::string const&>());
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
        out.value = Json::object();
        return std::nullopt;
    }
    if (!v->is_object())
        return invalid_type(*v, "a map");
    out.value = *v;
    return std::nullopt;
}

std::optional<Message> Field<Json>::read(Json const* v, std::string_view, Json& out)
{
    out = v ? *v : Json(nullptr);
    return std::nullopt;
}

namespace {

constexpr std::array<std::string_view, 1> data_names { "data" };
constexpr std::array<std::string_view, 1> id_names { "id" };
constexpr std::array<std::string_view, 4> resource_names { "id", "type", "attributes", "relationships" };

// {"data": {"id": ...}}: the id, or none when the relationship or its data is missing or null.
Result<std::optional<std::string>, Message> read_relationship(Json const& value)
{
    Fields rel = TRY(Fields::open(value, "RelationshipData", data_names, 0));
    Json const* data = rel.get(0);
    if (!data || data->is_null())
        return std::optional<std::string> {};
    Fields id_fields = TRY(Fields::open(*data, "RelationshipId", id_names, 1));
    std::string id;
    if (auto failure = Field<std::string>::read(id_fields.get(0), "id", id))
        return refuse(std::move(*failure));
    return std::optional<std::string>(std::move(id));
}

}

Result<std::vector<std::optional<std::string>>, Message> read_relationships(Json const& value, std::string_view struct_name, std::span<std::string_view const> names)
{
    Fields fields = TRY(Fields::open(value, struct_name, names, 0));
    std::vector<std::optional<std::string>> out(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        Json const* rel = fields.get(i);
        if (rel && !rel->is_null())
            out[i] = TRY(read_relationship(*rel));
    }
    return out;
}

Result<RawResource, Message> read_raw_resource(Json const& value, std::string_view struct_name, std::string_view relationships_struct, std::span<std::string_view const> relationships)
{
    Fields fields = TRY(Fields::open(value, struct_name, resource_names, 3));
    RawResource out;
    if (auto failure = Field<std::string>::read(fields.get(0), "id", out.id))
        return refuse(std::move(*failure));
    std::string type;
    if (auto failure = Field<std::string>::read(fields.get(1), "type", type))
        return refuse(std::move(*failure));
    out.attributes = fields.get(2);
    if (!out.attributes)
        return refuse(missing("attributes"));
    if (Json const* rel = fields.get(3))
        out.related = TRY(read_relationships(*rel, relationships_struct, relationships));
    else
        out.related.resize(relationships.size());
    return out;
}

Result<Json const*, Message> envelope_data(Json const& document, std::string_view envelope_struct)
{
    Fields fields = TRY(Fields::open(document, envelope_struct, data_names, 1));
    Json const* data = fields.get(0);
    if (!data)
        return refuse(missing("data"));
    return data;
}

} // namespace quorvel_lib::client::jsonapi
