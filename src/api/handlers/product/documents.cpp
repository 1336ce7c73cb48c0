#include "api/handlers/product/documents.hpp"

#include "api/handlers/common/attributes.hpp"
#include "api/handlers/common/resource_reader.hpp"
#include "api/handlers/product/platforms.hpp"

namespace quorvel_lib::api::handlers::product {

Result<ServiceProduct, ServiceError> read_service_product(util::JsonView const& resource)
{
    using Texts = std::vector<std::string>;
    ResourceReader r(resource, "product");
    ServiceProduct p;
    p.id = r.id();
    p.name = r.required<std::string>("name");
    p.code = r.optional<std::string>("code");
    p.distribution_strategy = r.optional<std::string>("distributionStrategy");
    p.url = r.optional<std::string>("url");
    p.platforms = r.optional<Texts>("platforms");
    p.permissions = r.optional<Texts>("permissions");
    p.metadata = r.optional<records::JsonObject>("metadata");
    p.created = r.required<std::string>("created");
    p.updated = r.required<std::string>("updated");
    if (auto done = r.finish(); !done)
        return std::move(done).release_error();
    return p;
}

ProductResponse to_response(ServiceProduct product)
{
    ProductResponse out;
    out.id = std::move(product.id);
    out.name = std::move(product.name);
    out.code = std::move(product.code);
    if (product.distribution_strategy)
        out.distribution_strategy = distribution_strategy_text_from_service(*product.distribution_strategy);
    out.url = std::move(product.url);
    if (product.platforms) {
        out.platforms.emplace();
        for (auto const& text : *product.platforms)
            out.platforms->push_back(platform_text_from_service(text));
    }
    out.permissions = std::move(product.permissions);
    out.metadata = std::move(product.metadata);
    out.created = std::move(product.created);
    out.updated = std::move(product.updated);
    return out;
}

namespace {

using Json = nlohmann::json;

// The members that create and update send alike.
template<class R>
void put_shared(Json& a, R const& r)
{
    if (auto const& strategy = given(r.distribution_strategy))
        if (auto value = parse_distribution_strategy(*strategy))
            a["distributionStrategy"] = std::string(service_text(*value));
    put(a, "url", r.url);
    // A list of which nothing is recognised is still sent: the product then has no platform.
    if (auto const& platforms = given(r.platforms)) {
        Json list = Json::array();
        for (auto value : parse_platforms(*platforms))
            list.push_back(std::string(service_text(value)));
        a["platforms"] = std::move(list);
    }
    put(a, "metadata", r.metadata);
}

Json document(Json attributes)
{
    return { { "data", { { "type", "products" }, { "attributes", std::move(attributes) } } } };
}

}

Json create_product_body(CreateProductRequestDto const& r)
{
    Json a = Json::object();
    a["name"] = r.name;
    if (!r.code.empty())
        a["code"] = r.code;
    put_shared(a, r);
    return document(std::move(a));
}

Json update_product_body(UpdateProductRequestDto const& r)
{
    Json a = Json::object();
    put(a, "name", given(r.name));
    put(a, "code", r.code);
    put_shared(a, r);
    // Null platforms clear them, as an empty list does.
    if (r.platforms.is_null())
        a["platforms"] = Json::array();
    put(a, "permissions", r.permissions);
    return document(std::move(a));
}

client::QueryPairs list_query(ListProductsRequestDto const& input) { return paging_query(input); }

} // namespace quorvel_lib::api::handlers::product
