#pragma once
// The service product as read from one JSON:API resource, and its conversion into the
// record the page receives.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "api/handlers/product_records.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::product {

// Enumerated attributes keep the service's text: a known text is turned into the page's
// text on conversion, an unknown one passes through unchanged.
struct ServiceProduct {
    std::string id;
    std::string name;
    std::optional<std::string> code;
    std::optional<std::string> distribution_strategy;
    std::optional<std::string> url;
    std::optional<std::vector<std::string>> platforms;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    std::string created;
    std::string updated;
};

// Fails (as a decoding failure) when a required attribute is missing or null, or any
// attribute present has the wrong JSON kind.
Result<ServiceProduct, ServiceError> read_service_product(nlohmann::json const& resource);

ProductResponse to_response(ServiceProduct product);

} // namespace quorvel_lib::api::handlers::product
