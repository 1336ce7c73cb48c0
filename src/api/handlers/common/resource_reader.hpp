#pragma once
// A strict reader of one JSON:API resource of the service (used for products and policies):
// every attribute that is present must have its JSON kind and width, required ones must hold
// a value. The first fault is kept and named without quoting any of the service's values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

class ResourceReader {
public:
    using Json = util::JsonView;

    // `kind` names the resource in faults ("product"); the resource must be an object with a
    // text "id" and, if present, an "attributes" object.
    ResourceReader(Json const& resource, std::string_view kind);

    std::string id() const { return id_; }

    template<class T>
    T required(std::string_view name)
    {
        T out {};
        Json value;
        if (!attribute(name, value) || value.is_null())
            note(name, "is missing");
        else if (!read_value(value, out))
            note(name, "has the wrong kind");
        return out;
    }

    template<class T>
    std::optional<T> optional(std::string_view name)
    {
        Json value;
        if (!attribute(name, value) || value.is_null())
            return std::nullopt;
        T out {};
        if (!read_value(value, out)) {
            note(name, "has the wrong kind");
            return std::nullopt;
        }
        return out;
    }

    // The id in the "data" of a to-one relationship; none when the relationship, its "data"
    // or the whole "relationships" member is absent or null.
    std::optional<std::string> related_id(std::string_view relationship);

    // The first fault as the decoding failure of the call, or success.
    Result<void, ServiceError> finish() const;

    // The attribute kinds that resources hold; integers only from JSON integers in range.
    static bool read_value(Json const&, std::string&);
    static bool read_value(Json const&, bool&);
    static bool read_value(Json const&, std::int32_t&);
    static bool read_value(Json const&, std::int64_t&);
    static bool read_value(Json const&, std::vector<std::string>&);
    static bool read_value(Json const&, records::JsonObject&);

private:
    bool attribute(std::string_view name, Json& out) const;
    void note(std::string_view where, std::string_view what);

    Json resource_;
    Json attributes_;
    bool has_attributes_ = false;
    std::string kind_;
    std::string id_;
    std::string fault_;
};

} // namespace quorvel_lib::api::handlers

namespace quorvel_lib::api::handlers {

// The "data" of a JSON:API document: one resource, or a list of them read in order; one
// unreadable resource fails the whole document.
template<class Read>
auto read_document_one(util::JsonView const& document, Read read) -> decltype(read(document))
{
    util::JsonView data;
    if (!document.find("data", data) || !data.is_object())
        return fail(ServiceError::with_text(ServiceErrorKind::Json, "the answer holds no \"data\" resource"));
    return read(data);
}

template<class Read>
auto read_document_list(util::JsonView const& document, Read read)
    -> Result<std::vector<typename decltype(read(document))::ValueType>, ServiceError>
{
    util::JsonView data;
    if (!document.find("data", data) || !data.is_array())
        return fail(ServiceError::with_text(ServiceErrorKind::Json, "the answer holds no \"data\" list"));
    return util::read_elements(data, read);
}

} // namespace quorvel_lib::api::handlers
