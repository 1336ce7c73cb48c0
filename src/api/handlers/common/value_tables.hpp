#pragma once
// Looking up a kind's tables of named values (an enumerator with its service text and its page
// text), and the texts of values the service may send outside the known ones.

#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel_lib::api::handlers {

// The member `to` of the first entry whose member `from` equals `key`, or none.
template<class Table, class From, class Key, class To>
auto lookup(Table const& table, From from, Key const& key, To to) -> std::optional<std::remove_cvref_t<decltype((*std::begin(table)).*to)>>
{
    for (auto const& entry : table)
        if (entry.*from == key)
            return entry.*to;
    return std::nullopt;
}

// The values of the texts that `parse` knows, in order; the others are left out.
template<class Parse>
auto known_values(std::vector<std::string> const& texts, Parse parse) -> std::vector<typename decltype(parse(std::string()))::value_type>
{
    std::vector<typename decltype(parse(std::string()))::value_type> out;
    for (auto const& text : texts)
        if (auto value = parse(text))
            out.push_back(*value);
    return out;
}

// The text as the service sent it, or the known value's text.
template<class... Alternatives, class ToText>
std::string text_of(std::variant<Alternatives...>& value, ToText to_text)
{
    return std::visit([&](auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            return std::move(v);
        else
            return std::string(to_text(v));
    }, value);
}

} // namespace quorvel_lib::api::handlers
