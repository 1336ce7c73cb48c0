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
    auto id = resource.find("id");
    if (id == resource.end() || !id->is_string())
        note("id", "is missing or not text");
    else
        id_ = id->get<std::string>();
    auto attributes = resource.find("attributes");
    if (attributes != resource.end() && !attributes->is_null()) {
        if (attributes->is_object())
            attributes_ = &*attributes;
        else
            note("attributes", "is not an object");
    }
}

ResourceReader::Json const* ResourceReader::attribute(std::string_view name) const
{
    if (!attributes_)
        return nullptr;
    auto it = attributes_->find(name);
    return it == attributes_->end() ? nullptr : &*it;
}

std::optional<std::string> ResourceReader::related_id(std::string_view relationship)
{
    if (!resource_.is_object())
        return std::nullopt;
    auto all = resource_.find("relationships");
    if (all == resource_.end() || all->is_null())
        return std::nullopt;
    if (!all->is_object()) {
        note("relationships", "is not an object");
        return std::nullopt;
    }
    auto one = all->find(relationship);
    if (one == all->end() || one->is_null())
        return std::nullopt;
    if (!one->is_object()) {
        note(relationship, "is not a relationship object");
        return std::nullopt;
    }
    auto data = one->find("data");
    if (data == one->end() || data->is_null())
        return std::nullopt;
    auto id = data->is_object() ? data->find("id") : data->end();
    if (!data->is_object() || id == data->end() || !id->is_string()) {
        note(relationship, "has no related id");
        return std::nullopt;
    }
    return id->get<std::string>();
}

void ResourceReader::note(std::string_view where, std::string_view what)
{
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
