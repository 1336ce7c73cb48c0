#pragma once
// Writing the attributes of a create or update document: a member that is not given is left
// out, so the service keeps what it has; a tri-state member that is null goes out in the
// service's form of "nothing" for it, which clears the service's value. And the paging pairs that several list queries share.

#include <optional>
#include <string>
#include <utility>
#include <vector>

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
        attributes[name] = value->exact_tree();
}

// How the service is told to clear an attribute of the member's type: null for a text or a
// number, an empty list for a list, an empty object for metadata (the service replaces
// metadata whole). A flag has no empty state, so a null flag is not sent at all.
template<class T>
std::optional<nlohmann::json> cleared_form() { return nlohmann::json(nullptr); }
template<>
inline std::optional<nlohmann::json> cleared_form<bool>() { return std::nullopt; }
template<>
inline std::optional<nlohmann::json> cleared_form<std::vector<std::string>>() { return nlohmann::json::array(); }
template<>
inline std::optional<nlohmann::json> cleared_form<records::JsonObject>() { return nlohmann::json::object(); }

template<class T>
nlohmann::json attribute_value(T const& value) { return value; }
inline nlohmann::json attribute_value(records::JsonObject const& value) { return value.exact_tree(); }

// Tri-state: absent is left out, null clears the attribute (cleared_form), a value sets it.
template<class T>
void put(nlohmann::json& attributes, char const* name, records::Tri<T> const& value)
{
    if (value.has_value())
        attributes[name] = attribute_value(value.value);
    else if (auto cleared = cleared_form<T>(); value.is_null() && cleared)
        attributes[name] = std::move(*cleared);
}

// The value a member gives, for an attribute the service cannot clear: a tri-state member's
// null gives nothing, as its absence does, so the attribute is left as it is.
template<class T>
std::optional<T> const& given(std::optional<T> const& value) { return value; }
template<class T>
std::optional<T> given(records::Tri<T> const& value) { return value.has_value() ? std::optional<T>(value.value) : std::nullopt; }

// Where a page starts. The service counts pages only up to 100; past that it goes on from a
// cursor, the id of the last record received. A given cursor therefore takes the place of the
// page number (the number is then not sent), with the page size beside it as usual.
template<class Number>
std::optional<std::pair<std::string, nlohmann::json>> page_start(std::optional<Number> const& number, std::optional<std::string> const& cursor)
{
    if (cursor)
        return std::pair { std::string("page[cursor]"), nlohmann::json(*cursor) };
    if (number)
        return std::pair { std::string("page[number]"), nlohmann::json(*number) };
    return std::nullopt;
}

// Where the page's start stands among the paging pairs; each kind's list query keeps the order
// its requests have always had.
enum class PageOrder { size_first, number_first };

// "limit", "page[size]" and the page's start ("page[number]" or "page[cursor]"), each when
// given; `number_first` puts the start before "page[size]".
template<class Paging>
client::QueryPairs paging_query(Paging const& input, PageOrder order = PageOrder::size_first)
{
    client::QueryPairs query;
    auto start = page_start(input.page_number, input.page_cursor);
    if (input.limit)
        query.emplace_back("limit", *input.limit);
    if (order == PageOrder::number_first && start)
        query.push_back(*start);
    if (input.page_size)
        query.emplace_back("page[size]", *input.page_size);
    if (order == PageOrder::size_first && start)
        query.push_back(*start);
    return query;
}

} // namespace quorvel_lib::api::handlers
