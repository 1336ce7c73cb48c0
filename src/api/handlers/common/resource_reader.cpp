/*
 * Reads one JSON:API resource piece by piece and goes on after a failure, keeping a single fault
 * text for the whole resource. The constructor checks the outer shape and keeps the id and
 * attributes. The typed reads and related_id then report through note, yet still return a default
 * or nothing. Callers therefore have to ask finish after their last read and before relying on the
 * values.
 */
#include "api/handlers/common/resource_reader.hpp"

#include <fmt/core.h>

namespace quorvel_lib::api::handlers {

ResourceReader::ResourceReader(Json const& resource, std::string_view kind)
    : resource_(resource)
    , kind_(kind)
{
    if (!resource.is_object()) {
        fault_ = fmt::format("a {} resource is not an object", kind_);
        return;
    }
    Json id;
    if (!resource.find("id", id) || !id.is_string())
        note("id", "is missing or not text");
    else
        id_ = id.string();
    Json attributes;
    if (resource.find("attributes", attributes) && !attributes.is_null()) {
        if (attributes.is_object()) {
            attributes_ = attributes;
            has_attributes_ = true;
        } else {
            note("attributes", "is not an object");
        }
    }
}

bool ResourceReader::attribute(std::string_view name, Json& out) const
{
    // Without a usable attributes object nothing is searched, so a required attribute counts as
    // missing and an optional one as none.
    return has_attributes_ && attributes_.find(name, out);
}

std::optional<std::string> ResourceReader::related_id(std::string_view relationship)
{
    Json all;
    // The object test is repeated because the constructor cannot stop its caller: related_id may
    // still be called on a resource that was no object.
    if (!resource_.is_object() || !resource_.find("relationships", all) || all.is_null())
        return std::nullopt;
    if (!all.is_object()) {
        note("relationships", "is not an object");
        return std::nullopt;
    }
    Json one;
    if (!all.find(relationship, one) || one.is_null())
        return std::nullopt;
    if (!one.is_object()) {
        note(relationship, "is not a relationship object");
        return std::nullopt;
    }
    Json data;
    if (!one.find("data", data) || data.is_null())
        return std::nullopt;
    Json id;
    if (!data.is_object() || !data.find("id", id) || !id.is_string()) {
        note(relationship, "has no related id");
        return std::nullopt;
    }
    return std::string(id.string());
}

bool ResourceReader::read_value(Json const& value, std::string& out)
{
    if (!value.is_string())
        return false;
    out = value.string();
    return true;
}

bool ResourceReader::read_value(Json const& value, bool& out)
{
    if (!value.is_boolean())
        return false;
    out = value.boolean();
    return true;
}

bool ResourceReader::read_value(Json const& value, std::int64_t& out)
{
    if (value.kind() != Json::Kind::Integer)
        return false;
    out = value.integer();
    return true;
}

bool ResourceReader::read_value(Json const& value, std::int32_t& out)
{
    std::int64_t wide = 0;
    // The range is checked on the wide value before narrowing: 2147483648 is one above INT32_MAX
    // and is refused, with out left untouched.
    if (!read_value(value, wide) || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(wide);
    return true;
}

bool ResourceReader::read_value(Json const& value, std::vector<std::string>& out)
{
    if (!value.is_array())
        return false;
    out.clear();
    out.reserve(value.size());
    // For ["a", 1] out already holds "a" when 1 is refused, so its content counts only if the
    // result is true.
    return value.each_element([&](Json const& item) {
        if (!item.is_string())
            return false;
        out.emplace_back(item.string());
        return true;
    });
}

bool ResourceReader::read_value(Json const& value, records::JsonObject& out)
{
    if (!value.is_object())
        return false;
    out = records::JsonObject::from_text(value.text());
    return true;
}

void ResourceReader::note(std::string_view where, std::string_view what)
{
    // An empty fault_ is what finish takes for success; once it is set, later notes are dropped.
    if (fault_.empty())
        fault_ = fmt::format("\"{}\" of a {} {}", where, kind_, what);
}

Result<void, ServiceError> ResourceReader::finish() const
{
    if (fault_.empty())
        return {};
    return fail(ServiceError::with_text(ServiceErrorKind::Json, fault_));
}

} // namespace quorvel_lib::api::handlers
