#pragma once
// Each service record of a list turned into another record (the page's, or the service's from
// a read resource), in order.

#include <utility>
#include <vector>

#include "api/error.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

template<class Service, class Convert>
auto converted(std::vector<Service> items, Convert convert) -> std::vector<decltype(convert(std::declval<Service>()))>
{
    std::vector<decltype(convert(std::declval<Service>()))> out;
    out.reserve(items.size());
    for (auto& item : items)
        out.push_back(convert(std::move(item)));
    return out;
}

template<class Service, class Convert>
auto converted(Result<std::vector<Service>, ServiceError> list, Convert convert)
    -> Result<std::vector<decltype(convert(std::declval<Service>()))>, ServiceError>
{
    return converted(TRY(std::move(list)), convert);
}

} // namespace quorvel_lib::api::handlers
