/*
 * Builds the JSON:API documents that create or update a product. Each builder puts name and code
 * by its own rule, lets one shared template add the other attributes, and wraps the result under
 * "data".
 */
#include "api/handlers/product_body.hpp"

#include "api/handlers/product_values.hpp"

namespace quorvel_lib::api::handlers::product {

namespace {

using Json = nlohmann::json;

// The members that create and update send alike.
template<class R>
void put_shared(Json& a, R const& r)
{
    if (r.distribution_strategy)
        if (auto value = parse_distribution_strategy(*r.distribution_strategy))
            a["distributionStrategy"] = std::string(service_text(*value));
    if (r.url)
        a["url"] = *r.url;
    // A list of which nothing is recognised is still sent: the product then has no platform.
    if (r.platforms) {
        // Made an array at once, since a default Json is null and an empty list must go out as [].
        Json list = Json::array();
        for (auto value : parse_platforms(*r.platforms))
            list.push_back(std::string(service_text(value)));
        a["platforms"] = std::move(list);
    }
    if (r.metadata)
        a["metadata"] = r.metadata->value;
}

Json document(Json attributes)
{
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return { { "data", { { "type", "products" }, { "attributes", std::move(attributes) } } } };
}

}

Json create_product_body(CreateProductRequestDto const& r)
{
    // An explicit object, as in the update: with no attribute set it is {} and not null.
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
    if (r.name)
        a["name"] = *r.name;
    if (r.code)
        a["code"] = *r.code;
    put_shared(a, r);
    return document(std::move(a));
}

} // namespace quorvel_lib::api::handlers::product
