/*
 * Answers two queries about the licensing service: whether its API version is recent enough for
 * product codes, and what it reports about itself. Both go through one helper that takes the
 * current configuration, asks the service and puts the query's own text on a failure.
 */
#include "api/handlers/service_info.hpp"

#include <vector>

#include "api/handlers/common/step.hpp"
#include "client/service_info.hpp"

namespace quorvel_lib::api::handlers::service_info {

namespace {

constexpr char const* product_code_version = "1.8";

// The numeric components of a version text: "1.8.1" is {1, 8, 1}; a component counts by its
// leading digits ("2-beta" is 2), none is 0.
std::vector<unsigned long long> components(std::string_view text)
{
    std::vector<unsigned long long> out;
    size_t start = 0;
    while (true) {
        size_t end = text.find('.', start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        unsigned long long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                break;
            // Saturates instead of wrapping: (max - 9) / 10 is the largest value that can take one
            // more digit of any size. Past it the value becomes the maximum and stays there for
            // the remaining digits, so a huge component never compares as a small one.
            value = value > (~0ULL - 9) / 10 ? ~0ULL : value * 10 + static_cast<unsigned>(c - '0');
        }
        // Runs for an empty part too, so "" gives {0} and "1..2" gives {1, 0, 2}.
        out.push_back(value);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

Result<client::ServiceInfo, RpcError> ask_service(std::string_view context)
{
    auto config = TRY(in_step(client::get_client_config(), context));
    return in_step(client::request_service_info(config), context);
}

Result<bool, RpcError> supports_product_code(Context&, records::Null)
{
    auto info = TRY(ask_service("Failed to check product code support"));
    return version_supports_product_code(info.api_version);
}

Result<ServiceInfoDto, RpcError> get_service_info(Context&, records::Null)
{
    auto info = TRY(ask_service("Failed to get service info"));
    return ServiceInfoDto { std::move(info.timestamp), std::move(info.api_version), std::move(info.message), HeaderMap { std::move(info.headers) } };
}

}

bool version_supports_product_code(std::optional<std::string> const& api_version)
{
    if (!api_version)
        return true;
    auto have = components(*api_version);
    auto need = components(product_code_version);
    // Both lists are padded with zeros because a vector that is a prefix of another compares as
    // smaller; "1.8" would otherwise rank below "1.8.0". Here "2" becomes {2, 0} and passes
    // against {1, 8}, while "1" becomes {1, 0} and does not.
    size_t n = std::max(have.size(), need.size());
    have.resize(n, 0);
    need.resize(n, 0);
    return have >= need;
}

RouterFragment create_routes()
{
    RouterFragment f;
    f.query("supports_product_code", &supports_product_code);
    f.query("get_service_info", &get_service_info);
    return f;
}

} // namespace quorvel_lib::api::handlers::service_info
