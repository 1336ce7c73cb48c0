// The product and policy procedures through the real quorvel-rpc, on an account at the public
// address and on a self-hosted one.

#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolProductsAndPolicies = RpcToolFixture;

json product_resource(std::string const& id, std::string const& name = "App")
{
    return { { "id", id }, { "type", "products" },
        { "attributes", { { "name", name }, { "code", nullptr }, { "distributionStrategy", "LICENSED" }, { "platforms", { "macOS", "Windows" } },
                            { "permissions", nullptr }, { "metadata", json::object() }, { "created", "2024-05-01T10:00:00.000Z" },
                            { "updated", "2024-05-01T10:00:00.000Z" } } } };
}

json policy_resource(std::string const& id, std::string const& name = "Pro")
{
    json resource = json::parse(R"({"type":"policies","attributes":{"duration":2147483648,"strict":false,
        "floating":true,"requireHeartbeat":false,"expirationStrategy":"RESTRICT_ACCESS","authenticationStrategy":"TOKEN",
        "machineLeasingStrategy":"PER_LICENSE","processLeasingStrategy":"PER_MACHINE","overageStrategy":"ALLOW_1_25X_OVERAGE",
        "transferStrategy":"RESET_EXPIRY","encrypted":false,"protected":true,"requireCheckIn":false,"usePool":false,"scheme":null,
        "created":"2024-05-01T10:00:00Z","updated":"2024-05-01T10:00:00Z"},
        "relationships":{"product":{"data":{"type":"products","id":"prod-a"}}}})");
    resource["id"] = id;
    resource["attributes"]["name"] = name;
    return resource;
}

Answer one(json resource, int status = 200) { return Answer::json(status, { { "data", std::move(resource) } }); }
Answer many(json resource) { return Answer::json(200, { { "data", json::array({ std::move(resource) }) } }); }

std::vector<ProcedureRow> product_rows()
{
    json product = { { "id", "prod-a" }, { "name", "App" }, { "distribution_strategy", "licensed" }, { "platforms", { "macos", "Windows" } } };
    return {
        { "query", "product.list_products", { { "page_number", 1 }, { "limit", 20 } }, { { "GET", "/products?limit=20&page%5Bnumber%5D=1", many(product_resource("prod-a")) } },
            json::array({ product }) },
        { "query", "product.get_product", "prod-a", { { "GET", "/products/prod-a", one(product_resource("prod-a")) } }, product },
        { "mutation", "product.create_product", { { "name", "App" }, { "code", "" } }, { { "POST", "/products", one(product_resource("prod-new"), 201) } },
            { { "id", "prod-new" } } },
        // Changing and removing read the product first and act on the id the service returned.
        { "mutation", "product.update_product", json::array({ "asked", { { "name", "Renamed" } } }),
            { { "GET", "/products/asked", one(product_resource("prod-a")) }, { "PATCH", "/products/prod-a", one(product_resource("prod-a", "Renamed")) } },
            { { "id", "prod-a" }, { "name", "Renamed" } } },
        { "mutation", "product.delete_product", "asked",
            { { "GET", "/products/asked", one(product_resource("prod-a")) }, { "DELETE", "/products/prod-a", Answer::empty(204) } }, nullptr },
    };
}

std::vector<ProcedureRow> policy_rows()
{
    json policy = { { "id", "pol-a" }, { "name", "Pro" }, { "duration", 2147483648LL }, { "overage_strategy", "Allow125xOverage" },
        { "transfer_strategy", "ResetExpiry" }, { "product_id", "prod-a" } };
    return {
        { "query", "policy.list_policies", { { "product_id", "prod-a" }, { "page_size", 5 } }, { { "GET", "/policies?page%5Bsize%5D=5&product=prod-a", many(policy_resource("pol-a")) } },
            json::array({ policy }) },
        { "query", "policy.get_policy", "pol a", { { "GET", "/policies/pol%20a", one(policy_resource("pol-a")) } }, policy },
        { "mutation", "policy.create_policy", { { "name", "Pro" }, { "product_id", "prod-a" } }, { { "POST", "/policies", one(policy_resource("pol-new"), 201) } },
            { { "id", "pol-new" } } },
        { "mutation", "policy.update_policy", json::array({ "asked", { { "name", "Renamed" } } }),
            { { "GET", "/policies/asked", one(policy_resource("pol-a")) }, { "PATCH", "/policies/pol-a", one(policy_resource("pol-a", "Renamed")) } },
            { { "id", "pol-a" }, { "name", "Renamed" } } },
        { "mutation", "policy.delete_policy", "asked",
            { { "GET", "/policies/asked", one(policy_resource("pol-a")) }, { "DELETE", "/policies/pol-a", Answer::empty(204) } }, nullptr },
    };
}

}

TEST_F(RpcToolProductsAndPolicies, EveryProductProcedureReachesBothAccountForms)
{
    run_on_both(product_rows());
}

TEST_F(RpcToolProductsAndPolicies, EveryPolicyProcedureReachesBothAccountForms)
{
    run_on_both(policy_rows());
}
