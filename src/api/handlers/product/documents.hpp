#pragma once
// The service's product documents: the product as read from one JSON:API resource, its
// conversion into the record the page receives, and the documents that create and update one.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "api/handlers/product/records.hpp"
#include "client/url.hpp"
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
Result<ServiceProduct, ServiceError> read_service_product(util::JsonView const& resource);

ProductResponse to_response(ServiceProduct product);

// The JSON:API documents that create and update a product.

// "name" always, "code" unless empty (the empty code stands for none on create), the rest
// when given; unrecognised enumerated texts are left out. Permissions are never sent.
nlohmann::json create_product_body(CreateProductRequestDto const&);

// Every member given, the empty code included; possibly no attribute at all.
nlohmann::json update_product_body(UpdateProductRequestDto const&);

// The list query pairs of the given members, in their fixed order; none for no input.
client::QueryPairs list_query(ListProductsRequestDto const&);

} // namespace quorvel_lib::api::handlers::product
