#pragma once
// What an update may ask, checked before anything reaches the service. In the object form a
// tri-state member's null clears the attribute; the service cannot clear every attribute (a
// name it requires, a flag, an e-mail address, a strategy), and an update that silently kept
// such a value while answering with the record would read as done. So a null for one of those
// is refused, naming the member, and so is an update that would send nothing at all. Neither
// costs a request: the record is not even read.
//
// Which members can be cleared is data, one table per update record next to its description:
//
//   template<>
//   struct quorvel_lib::api::handlers::Clearable<UpdateGroupRequestDto> {
//       static constexpr std::array<std::string_view, 2> members { "code", "metadata" };
//   };

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

// `static constexpr` `members`: the names (as in the record's description) of the tri-state
// members whose null the service takes as "remove".
template<class Changes>
struct Clearable;

// Whether every name in the record's table is one of its members: a misspelt name would make
// its member refuse every null.
template<class Changes>
constexpr bool names_its_members()
{
    for (std::string_view name : Clearable<Changes>::members) {
        bool found = std::apply([&](auto const&... m) { return ((m.name == name) || ...); }, records::Describe<Changes>::members);
        if (!found)
            return false;
    }
    return true;
}

// The first tri-state member that is null though the service cannot clear it, refused under
// the step's text ("Failed to update product: \"name\" cannot be cleared").
template<class Changes>
Result<void, RpcError> refuse_uncleared(Changes const& changes, std::string_view step)
{
    static_assert(names_its_members<Changes>(), "a clearable member must be named as in the record's description");
    constexpr auto const& clearable = Clearable<Changes>::members;
    std::string_view refused;
    std::apply(
        [&](auto const&... m) {
            auto check = [&](auto const& member) {
                using V = std::decay_t<decltype(changes.*(member.pointer))>;
                if constexpr (records::IsTri<V>::value) {
                    bool can_clear = std::find(clearable.begin(), clearable.end(), member.name) != clearable.end();
                    if (refused.empty() && (changes.*(member.pointer)).is_null() && !can_clear)
                        refused = member.name;
                }
            };
            (check(m), ...);
        },
        records::Describe<Changes>::members);
    if (!refused.empty())
        return fail(RpcError::bad_request(fmt::format("{}: \"{}\" cannot be cleared", step, refused)));
    return {};
}

// An update document whose attributes hold nothing changes nothing; it is refused rather than
// sent (the service would answer with the record as it is, which reads as done).
inline Result<void, RpcError> refuse_empty(nlohmann::json const& document, std::string_view step)
{
    auto const* data = document.is_object() && document.contains("data") ? &document["data"] : nullptr;
    bool empty = !data || !data->is_object() || !data->contains("attributes") || (*data)["attributes"].empty();
    if (empty)
        return fail(RpcError::bad_request(fmt::format("{}: nothing to change", step)));
    return {};
}

} // namespace quorvel_lib::api::handlers
