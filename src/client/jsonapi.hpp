#pragma once
// Readers of the service's JSON:API documents, shared by every record kind. A kind is a small
// descriptor (the names of its envelope and resource structs, a table of attributes with the
// record member each one feeds, its relationship names); one generic path reads any of them.
//
// Reading is strict about the members it knows and skips everything else. Every record is read
// from its object form, or from its array form (members by position). A failure fails the
// whole document with one message: "invalid type: null, expected struct X",
// "missing field `id`", "invalid value: integer `2147483648`, expected i32",
// "invalid length 2, expected struct X with 3 elements".

#include <array>
#include <new>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/datetime.hpp"
#include "records/record.hpp"
#include "util/json_view.hpp"
#include "util/result.hpp"

namespace quorvel_lib::client::jsonapi {

// Documents are read in place from the parsed answer; see util/json_view.hpp.
using Json = util::JsonView;
using Message = std::string;

inline Failure<Message> refuse(Message m) { return { std::move(m) }; }

// How a found value is named in messages: null, boolean `true`, integer `5`, floating point
// `5.0`, string "x", sequence, map.
std::string unexpected(Json const&);
Message invalid_type(Json const& found, std::string_view expected);

// One struct in its object or array form. An array must hold min_len..names.size() elements.
// The value is walked once when opened; members not among the names are skipped. Opened in
// place, as it is read for every resource of every answer.
class Fields {
public:
    static constexpr size_t max_names = 32;

    Fields() = default;
    Fields(Fields const&) = delete;
    Fields& operator=(Fields const&) = delete;

    // Why the value cannot be this struct, or nothing.
    std::optional<Message> open(Json const& value, std::string_view struct_name, std::span<std::string_view const> names, size_t min_len);
    // The member at `index` of the names; null when it is missing (an absent array element too).
    Json const* get(size_t index) const { return (present_ >> index) & 1u ? slot(index) : nullptr; }

private:
    void put(size_t index, Json const& value)
    {
        new (found_ + index * sizeof(Json)) Json(value);
        present_ |= std::uint32_t(1) << index;
    }
    Json const* slot(size_t index) const { return std::launder(reinterpret_cast<Json const*>(found_ + index * sizeof(Json))); }

    // Filled only where `present_` says so; left unset otherwise.
    alignas(Json) unsigned char found_[max_names * sizeof(Json)];
    std::uint32_t present_ = 0;
};

// --- attribute value readers: a missing member is passed as nullptr ----------------------

template<class T>
struct Field;

template<>
struct Field<std::string> {
    static std::optional<Message> read(Json const* v, std::string_view name, std::string& out);
};
template<>
struct Field<bool> {
    static std::optional<Message> read(Json const* v, std::string_view name, bool& out);
};
template<>
struct Field<std::optional<std::string>> {
    static std::optional<Message> read(Json const* v, std::string_view name, std::optional<std::string>& out);
};
template<>
struct Field<std::optional<std::int32_t>> {
    static std::optional<Message> read(Json const* v, std::string_view name, std::optional<std::int32_t>& out);
};
template<>
struct Field<std::optional<bool>> {
    static std::optional<Message> read(Json const* v, std::string_view name, std::optional<bool>& out);
};
template<>
struct Field<std::optional<std::vector<std::string>>> {
    static std::optional<Message> read(Json const* v, std::string_view name, std::optional<std::vector<std::string>>& out);
};
template<>
struct Field<std::optional<records::DateTime>> {
    static std::optional<Message> read(Json const* v, std::string_view name, std::optional<records::DateTime>& out);
};
// A date and time that the service must give: missing or null fails.
struct RequiredDateTime {
    records::DateTime value;
};
template<>
struct Field<RequiredDateTime> {
    static std::optional<Message> read(Json const* v, std::string_view name, RequiredDateTime& out);
};
// Metadata: missing is the empty object, null fails; kept as its compact text.
template<>
struct Field<records::JsonObject> {
    static std::optional<Message> read(Json const* v, std::string_view name, records::JsonObject& out);
};
// Metadata that may be left out or null, which both mean not set.
template<>
struct Field<std::optional<records::JsonObject>> {
    static std::optional<Message> read(Json const* v, std::string_view name, std::optional<records::JsonObject>& out);
};
// Any JSON value, kept as it is (missing is null).
template<>
struct Field<nlohmann::json> {
    static std::optional<Message> read(Json const* v, std::string_view name, nlohmann::json& out);
};

// --- resources ---------------------------------------------------------------------------

// One resource object of kind K: its id, its attributes and the ids of its relationships
// (in the order of K::relationships; none when missing, null or without data).
template<class K>
struct Resource {
    std::string id;
    typename K::Attributes attributes {};
    std::array<std::optional<std::string>, K::relationships.size()> related {};
};

// The ids of a relationships object, given its member names, into `out` (one per name).
std::optional<Message> read_relationships(Json const& value, std::string_view struct_name, std::span<std::string_view const> names,
    std::span<std::optional<std::string>> out);

// The id, type and raw attributes of a resource; the ids of its relationships, read by name,
// into `related` (one per name).
struct RawResource {
    std::string id;
    Json attributes;
    bool has_relationships = false;
};
Result<RawResource, Message> read_raw_resource(Json const& value, std::string_view struct_name, std::string_view relationships_struct,
    std::span<std::string_view const> relationships, std::span<std::optional<std::string>> related);

// "at attributes.<name>: " and what was wrong, without the value.
Message concealed_failure(std::string_view attribute, Json const* value);

// The "data" member of an envelope (object or one-element array).
Result<Json, Message> envelope_data(Json const& document, std::string_view envelope_struct);

template<class K>
struct Kind {
    static constexpr size_t attribute_count = std::tuple_size_v<std::decay_t<decltype(K::attributes)>>;

    static constexpr auto attribute_names()
    {
        return std::apply([](auto const&... m) { return std::array<std::string_view, sizeof...(m)> { m.name... }; }, K::attributes);
    }

    static Result<typename K::Attributes, Message> read_attributes(Json const& value)
    {
        static constexpr auto names = attribute_names();
        static_assert(names.size() <= Fields::max_names);
        Fields fields;
        if (auto failure = fields.open(value, K::attributes_struct, names, K::attributes_min))
            return refuse(std::move(*failure));
        typename K::Attributes out {};
        std::optional<Message> failure;
        size_t index = 0;
        std::apply([&](auto const&... m) {
            ((failure ? void() : read_one(fields, index, m, out, failure), ++index), ...);
        }, K::attributes);
        if (failure)
            return refuse(std::move(*failure));
        return out;
    }

    static Result<Resource<K>, Message> read_resource(Json const& value)
    {
        static_assert(K::relationships.size() <= Fields::max_names);
        Resource<K> out;
        RawResource raw = TRY(read_raw_resource(value, K::data_struct, K::relationships_struct, K::relationships, out.related));
        out.id = std::move(raw.id);
        out.attributes = TRY(read_attributes(raw.attributes));
        // Resources may leave out their relationships, unless the kind says they never do.
        if constexpr (requires { K::relationships_required; })
            if (K::relationships_required && !raw.has_relationships)
                return refuse(Message("missing field `relationships`"));
        return out;
    }

    // The single-resource envelope {"data": {...}}.
    static Result<Resource<K>, Message> read_single(Json const& document)
    {
        Json data = TRY(envelope_data(document, K::envelope_struct));
        return read_resource(data);
    }

    // The list envelope {"data": [...]}: every element, in order, or one failure for all.
    static Result<std::vector<Resource<K>>, Message> read_list(Json const& document)
    {
        Json data = TRY(envelope_data(document, K::list_envelope_struct));
        if (!data.is_array())
            return refuse(invalid_type(data, "a sequence"));
        return util::read_elements(data, &read_resource);
    }

private:
    template<class M>
    static void read_one(Fields const& fields, size_t index, M const& m, typename K::Attributes& out, std::optional<Message>& failure)
    {
        using V = std::decay_t<decltype(out.*(m.pointer))>;
        Json const* value = fields.get(index);
        failure = Field<V>::read(value, m.name, out.*(m.pointer));
        // A kind whose attributes may hold customer data names the attribute, not its value.
        if constexpr (requires { K::conceal_values; })
            if (failure && K::conceal_values)
                failure = concealed_failure(m.name, value);
    }
};

} // namespace quorvel_lib::client::jsonapi
