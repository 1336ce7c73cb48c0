/*
 * Fits products into the shared record procedures: one descriptor type names the records, the
 * collection and the functions that read, convert and build, and the route function instantiates
 * the usual procedures over it.
 */
#include "api/handlers/product/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/product/documents.hpp"

namespace quorvel_lib::api::handlers::product {

namespace {

struct ProductKind {
    using Response = ProductResponse;
    using ListInput = ListProductsRequestDto;
    using CreateInput = CreateProductRequestDto;
    using UpdateInput = UpdateProductRequestDto;
    static constexpr std::string_view collection = "products";
    static constexpr KindNames names { "product", "products" };

    static constexpr auto read_resource = &read_service_product;
    // Qualified, because the bare name would already mean the member being declared here.
    static constexpr auto to_response = &product::to_response;
    static constexpr auto list_query = &product::list_query;
    static constexpr auto create_body = &create_product_body;
    static constexpr auto update_body = &update_product_body;
};

}

RouterFragment create_routes() { return usual_procedures<ProductKind>(); }

} // namespace quorvel_lib::api::handlers::product
