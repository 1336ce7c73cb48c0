#pragma once
// Writing the attributes of a create or update document: a member that is not given is left
// out, so the service keeps what it has; a tri-state member that is null goes out as null,
// which removes the service's value. And the paging pairs that several list queries share.

#include <optional>

#include <nlohmann/json.hpp>

#include "client/url.hpp"
#include "records/record.hpp"

namespace quorvel_lib::api::handlers {

template<class T>
void put(nlohmann::json& attributes, char const* name, std::optional<T> const& value)
{
    if (value)
        attributes[name] = *value;
}

inline void put(nlohmann::json& attributes, char const* name, std::optional<records::JsonObject> const& value)
{
    if (value)
        attributes[name] = value->tree();
}

template<class T>
void put(nlohmann::json& attributes, char const* name, records::Tri<T> const& value)
{
    if (value.has_value())
        attributes[name] = value.value;
    else if (value.is_null())
        attributes[name] = nullptr;
}

// Where "page[number]" stands among the paging pairs; each kind's list query keeps the order
// its requests have always had.
enum class PageOrder { size_first, number_first };

// "limit", "page[size]" and "page[number]" (or "page[number]" before "page[size]"), each when
// given.
template<class Paging>
client::QueryPairs paging_query(Paging const& input, PageOrder order = PageOrder::size_first)
{
    client::QueryPairs query;
    if (input.limit)
        query.emplace_back("limit", *input.limit);
    if (order == PageOrder::number_first && input.page_number)
        query.emplace_back("page[number]", *input.page_number);
    if (input.page_size)
        query.emplace_back("page[size]", *input.page_size);
    if (order == PageOrder::size_first && input.page_number)
        query.emplace_back("page[number]", *input.page_number);
    return query;
}

} // namespace quorvel_lib::api::handlers
