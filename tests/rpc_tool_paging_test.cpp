// Paging every list by page number and by cursor through the real quorvel-rpc, on an account at
// the public address and on a self-hosted one; and a page the service refuses reaching the
// caller as the list's failure.

#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolPaging = RpcToolFixture;

constexpr char const* last_seen = "7f1c2a9e-0b3d-4e5f-8a6b-1c2d3e4f5a6b";

Answer none() { return Answer::json(200, { { "data", json::array() } }); }

std::string const every_role = "roles%5B%5D=admin&roles%5B%5D=developer&roles%5B%5D=sales-agent"
                               "&roles%5B%5D=support-agent&roles%5B%5D=read-only&roles%5B%5D=user";

// Each list twice: the page number as always, then the cursor in its place.
std::vector<ProcedureRow> paging_rows()
{
    struct List {
        char const* procedure;
        json filters;
        std::string by_number;
        std::string by_cursor;
    };
    std::string const cursor = std::string("page%5Bcursor%5D=") + last_seen;
    List lists[] = {
        { "license.list_licenses", { { "owner", "u-1" } }, "/licenses?owner=u-1&page%5Bnumber%5D=3&page%5Bsize%5D=20",
            "/licenses?owner=u-1&" + cursor + "&page%5Bsize%5D=20" },
        { "machine.list_machines", { { "license", "L1" } }, "/machines?license=L1&page%5Bnumber%5D=3&page%5Bsize%5D=20",
            "/machines?license=L1&" + cursor + "&page%5Bsize%5D=20" },
        { "product.list_products", json::object(), "/products?page%5Bsize%5D=20&page%5Bnumber%5D=3", "/products?page%5Bsize%5D=20&" + cursor },
        { "policy.list_policies", { { "product_id", "prod-a" } }, "/policies?page%5Bsize%5D=20&page%5Bnumber%5D=3&product=prod-a",
            "/policies?page%5Bsize%5D=20&" + cursor + "&product=prod-a" },
        { "user.list_users", json::object(), "/users?page%5Bsize%5D=20&page%5Bnumber%5D=3&" + every_role,
            "/users?page%5Bsize%5D=20&" + cursor + "&" + every_role },
        { "webhook_endpoint.list_webhook_endpoints", json::object(), "/webhook-endpoints?page%5Bnumber%5D=3&page%5Bsize%5D=20",
            "/webhook-endpoints?" + cursor + "&page%5Bsize%5D=20" },
        { "webhook_events.list_webhook_events", json::object(), "/webhook-events?page%5Bnumber%5D=3&page%5Bsize%5D=20",
            "/webhook-events?" + cursor + "&page%5Bsize%5D=20" },
    };
    std::vector<ProcedureRow> rows;
    for (auto const& list : lists) {
        json by_number = list.filters;
        by_number.update({ { "page_size", 20 }, { "page_number", 3 } });
        json by_cursor = by_number;
        by_cursor["page_cursor"] = last_seen;
        rows.push_back({ "query", list.procedure, by_number, { { "GET", list.by_number, none() } }, json::array() });
        rows.push_back({ "query", list.procedure, by_cursor, { { "GET", list.by_cursor, none() } }, json::array() });
    }
    return rows;
}

}

TEST_F(RpcToolPaging, EveryListPagesByNumberOrByCursorOnBothAccountForms)
{
    run_on_both(paging_rows());
}

TEST_F(RpcToolPaging, PageOneHundredAndOneIsRefusedAsTheListsFailure)
{
    std::pair<char const*, std::string> lists[] = {
        { "license.list_licenses", "Failed to fetch licenses: API Error 400: page number must be a number between 1 and 100 (got 101)" },
        { "product.list_products", "Failed to fetch products: API Error API_ERROR: page number must be a number between 1 and 100 (got 101)" },
    };
    for (auto const& [procedure, message] : lists) {
        SCOPED_TRACE(procedure);
        cloud.clear();
        auto answer = call("query", procedure, { { "page_size", 20 }, { "page_number", 101 } });
        ASSERT_FALSE(answer.ok);
        EXPECT_EQ(answer.code, 400);
        EXPECT_EQ(answer.message, message);
        ASSERT_EQ(cloud.count(), 1u);
    }
}
