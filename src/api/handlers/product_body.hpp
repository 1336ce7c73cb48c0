#pragma once
// The JSON:API documents that create and update a product.

#include <nlohmann/json.hpp>

#include "api/handlers/product_records.hpp"

namespace quorvel_lib::api::handlers::product {

// "name" always, "code" unless empty (the empty code stands for none on create), the rest
// when given; unrecognised enumerated texts are left out. Permissions are never sent.
nlohmann::json create_product_body(CreateProductRequestDto const&);

// Every member given, the empty code included; possibly no attribute at all.
nlohmann::json update_product_body(UpdateProductRequestDto const&);

} // namespace quorvel_lib::api::handlers::product
