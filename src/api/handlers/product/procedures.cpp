#include "api/handlers/product/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/product/documents.hpp"

namespace quorvel_lib::api::handlers::product {

namespace {

struct ProductKind {
    using Response = ProductResponse;
    static constexpr std::string_view collection = "products";
    static constexpr StepTexts texts {
        .list = "Failed to fetch products",
        .get = "Failed to fetch product",
        .create = "Failed to create product",
        .find = "Failed to find product",
        .update = "Failed to update product",
        .remove = "Failed to delete product",
    };

    static Result<ProductResponse, ServiceError> read(nlohmann::json const& resource)
    {
        return to_response(TRY(read_service_product(resource)));
    }
};

using Calls = RecordCalls<ProductKind>;

}

RouterFragment create_routes()
{
    RouterFragment f;
    f.query("list_products", &list_products)
        .query("get_product", &get_product)
        .mutation("create_product", &create_product)
        .mutation("update_product", &update_product)
        .mutation("delete_product", &delete_product);
    return f;
}

Result<std::vector<ProductResponse>, RpcError> list_products(Context&, std::optional<ListProductsRequestDto> input)
{
    client::QueryPairs query;
    if (input) {
        if (input->limit)
            query.emplace_back("limit", *input->limit);
        if (input->page_size)
            query.emplace_back("page[size]", *input->page_size);
        if (input->page_number)
            query.emplace_back("page[number]", *input->page_number);
    }
    return Calls::list(std::move(query));
}

Result<ProductResponse, RpcError> get_product(Context&, std::string id) { return Calls::get(std::move(id)); }

Result<ProductResponse, RpcError> create_product(Context&, CreateProductRequestDto input) { return Calls::create(create_product_body(input)); }

Result<ProductResponse, RpcError> update_product(Context&, std::tuple<std::string, UpdateProductRequestDto> input)
{
    auto& [id, changes] = input;
    return Calls::update(std::move(id), update_product_body(changes));
}

Result<records::Null, RpcError> delete_product(Context&, std::string id) { return Calls::remove(std::move(id)); }

} // namespace quorvel_lib::api::handlers::product
