/*
 * Reads one JSON:API product resource into a plain value and turns that value into the page's
 * record. Reading asks a ResourceReader for each attribute and takes its verdict at the end;
 * conversion moves the fields across and translates only the distribution strategy and the
 * platforms.
 */
#include "api/handlers/product_document.hpp"

#include "api/handlers/product_resource_reader.hpp"
#include "api/handlers/product_values.hpp"

namespace quorvel_lib::api::handlers::product {

Result<ServiceProduct, ServiceError> read_service_product(nlohmann::json const& resource)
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
    // The reads above return plain values, so a failed one shows only here. Nothing in p may be
    // used before this test, and a new attribute has to be read above it.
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
    // An absent list stays absent and an empty one becomes an empty list, so the page can tell the
    // two apart.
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

} // namespace quorvel_lib::api::handlers::product
