#pragma once
// The product procedures: list, read, create, update and delete the active account's products.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "api/context.hpp"
#include "api/error.hpp"
#include "api/handlers/product/records.hpp"
#include "api/router.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::product {

// Registered under "product.".
RouterFragment create_routes();

Result<std::vector<ProductResponse>, RpcError> list_products(Context&, std::optional<ListProductsRequestDto>);
Result<ProductResponse, RpcError> get_product(Context&, std::string id);
Result<ProductResponse, RpcError> create_product(Context&, CreateProductRequestDto);
Result<ProductResponse, RpcError> update_product(Context&, std::tuple<std::string, UpdateProductRequestDto>);
Result<records::Null, RpcError> delete_product(Context&, std::string id);

} // namespace quorvel_lib::api::handlers::product
