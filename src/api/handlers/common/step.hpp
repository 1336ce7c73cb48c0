#pragma once
// The rule every record procedure answers a failed service step by: the service's failure,
// under the text of the step that failed ("Failed to fetch products"), becomes the page's
// RpcError.

#include <string_view>
#include <type_traits>
#include <utility>

#include "api/error.hpp"
#include "client/call_log.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

template<class T>
Result<T, RpcError> in_step(Result<T, ServiceError> result, std::string_view context)
{
    if (!result) {
        client::note_failed_step(result.error());
        return fail(to_rpc_error(result.error(), context));
    }
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(result).value();
}

} // namespace quorvel_lib::api::handlers
