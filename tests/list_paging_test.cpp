// Every list past the service's page 100: a cursor (the id of the last record received) goes out
// in the page number's place, a page the service refuses comes back as the list's usual
// failure, and a long list is read to its end with cursors; through the router against the
// loopback stand-in.

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "api/routes.hpp"
#include "machine_fixture.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using namespace quorvel_test;
using nlohmann::json;

namespace {

// Reserved characters show that the cursor is one percent-encoded query value, nothing more.
constexpr char const* cursor = "c/7 z&page[number]=3";
constexpr char const* cursor_sent = "page%5Bcursor%5D=c%2F7+z%26page%5Bnumber%5D%3D3";

// Without a usable role filter the users list asks for every role a user can hold.
std::string const every_role = "roles%5B%5D=admin&roles%5B%5D=developer&roles%5B%5D=sales-agent"
                               "&roles%5B%5D=support-agent&roles%5B%5D=read-only&roles%5B%5D=user";

struct ListKind {
    std::string procedure;
    std::string failure; // the list's step text
    json filters;        // given with every paging case
    std::string by_number; // target for page_size 20 and page_number 2 (with the filters)
    std::string by_cursor; // target for page_size 20 and the cursor (with the filters); "{}" is the encoded cursor pair
    size_t array_members;  // members of the array form its callers have always sent
    std::string bare;        // target for an array of those members, all null
    std::string cursor_only; // target for such an array with the cursor added, "{}" as above
    // An API refusal as the kind's client renders it.
    std::string refused_prefix;
};

std::string with(std::string pattern, std::string const& pair)
{
    auto at = pattern.find("{}");
    return at == std::string::npos ? pattern : pattern.replace(at, 2, pair);
}

std::vector<ListKind> list_kinds()
{
    std::string const shared = "API Error API_ERROR: ";
    return {
        { "license.list_licenses", "Failed to fetch licenses", { { "status", "active" } },
            "/v1/licenses?page%5Bnumber%5D=2&page%5Bsize%5D=20&status=active", "/v1/licenses?{}&page%5Bsize%5D=20&status=active", 8,
            "/v1/licenses", "/v1/licenses?{}", "API Error 400: " },
        { "machine.list_machines", "Failed to fetch machines", { { "license", "L1" }, { "limit", 20 } },
            "/v1/machines?license=L1&page%5Bnumber%5D=2&page%5Bsize%5D=20&limit=20", "/v1/machines?license=L1&{}&page%5Bsize%5D=20&limit=20", 14,
            "/v1/machines", "/v1/machines?{}", shared },
        { "product.list_products", "Failed to fetch products", { { "limit", 20 } },
            "/v1/products?limit=20&page%5Bsize%5D=20&page%5Bnumber%5D=2", "/v1/products?limit=20&page%5Bsize%5D=20&{}", 3,
            "/v1/products", "/v1/products?{}", shared },
        { "policy.list_policies", "Failed to fetch policies", { { "product_id", "p1" } },
            "/v1/policies?page%5Bsize%5D=20&page%5Bnumber%5D=2&product=p1", "/v1/policies?page%5Bsize%5D=20&{}&product=p1", 4,
            "/v1/policies", "/v1/policies?{}", shared },
        { "user.list_users", "Failed to fetch users", { { "status", "banned" } },
            "/v1/users?page%5Bsize%5D=20&page%5Bnumber%5D=2&status=BANNED&" + every_role, "/v1/users?page%5Bsize%5D=20&{}&status=BANNED&" + every_role, 9,
            "/v1/users?" + every_role, "/v1/users?{}&" + every_role, shared },
        { "webhook_endpoint.list_webhook_endpoints", "Failed to fetch webhook endpoints", json::object(),
            "/v1/webhook-endpoints?page%5Bnumber%5D=2&page%5Bsize%5D=20", "/v1/webhook-endpoints?{}&page%5Bsize%5D=20", 3,
            "/v1/webhook-endpoints", "/v1/webhook-endpoints?{}", shared },
        { "webhook_events.list_webhook_events", "Failed to fetch webhook events", json::object(),
            "/v1/webhook-events?page%5Bnumber%5D=2&page%5Bsize%5D=20", "/v1/webhook-events?{}&page%5Bsize%5D=20", 3,
            "/v1/webhook-events", "/v1/webhook-events?{}", shared },
    };
}

json merged(json filters, json paging)
{
    filters.update(paging);
    return filters;
}

struct ListPaging : ::testing::Test {
    StandIn service;
    ConfigScope scope { service };
    RpcHarness h { api::create_rpc_router() };

    RpcOutcome list(std::string const& procedure, json input) { return rpc(h, "query", procedure, std::move(input)); }
};

}

TEST_F(ListPaging, CursorTakesThePageNumbersPlaceAndNothingElseChanges)
{
    struct Case {
        char const* label;
        json paging;
        std::function<std::string(ListKind const&)> target;
    };
    Case cases[] = {
        { "no cursor", { { "page_size", 20 }, { "page_number", 2 } }, [](ListKind const& k) { return k.by_number; } },
        { "null cursor", { { "page_size", 20 }, { "page_number", 2 }, { "page_cursor", nullptr } }, [](ListKind const& k) { return k.by_number; } },
        { "cursor beside a number", { { "page_size", 20 }, { "page_number", 2 }, { "page_cursor", cursor } },
            [](ListKind const& k) { return with(k.by_cursor, cursor_sent); } },
        { "cursor alone", { { "page_size", 20 }, { "page_cursor", cursor } }, [](ListKind const& k) { return with(k.by_cursor, cursor_sent); } },
        // The service's own way of asking for the first page by cursor.
        { "empty cursor", { { "page_size", 20 }, { "page_cursor", "" } }, [](ListKind const& k) { return with(k.by_cursor, "page%5Bcursor%5D="); } },
    };
    service.set_default(Answer::json(200, { { "data", json::array() } }));
    for (auto const& kind : list_kinds())
        for (auto const& c : cases) {
            SCOPED_TRACE(kind.procedure + ", " + c.label);
            service.clear();
            auto r = list(kind.procedure, merged(kind.filters, c.paging));
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(r.data, json::array());
            ASSERT_EQ(service.count(), 1u);
            EXPECT_EQ(service.last().method, "GET");
            EXPECT_EQ(service.last().target, c.target(kind));
        }
}

TEST_F(ListPaging, ArrayFormKeepsItsPositionsWithOrWithoutTheCursor)
{
    service.set_default(Answer::json(200, { { "data", json::array() } }));
    for (auto const& kind : list_kinds()) {
        SCOPED_TRACE(kind.procedure);
        // As its callers have always sent it: every member null, no cursor.
        service.clear();
        auto r = list(kind.procedure, json(std::vector<json>(kind.array_members, nullptr)));
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(service.last().target, kind.bare);

        // The cursor stands right after the page number and size, in every kind.
        std::vector<json> members(kind.array_members + 1, nullptr);
        members[3] = cursor;
        service.clear();
        r = list(kind.procedure, json(members));
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(service.last().target, with(kind.cursor_only, cursor_sent));

        // Any other length is still refused.
        service.clear();
        r = list(kind.procedure, json(std::vector<json>(kind.array_members + 2, nullptr)));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(service.count(), 0u);
    }
}

TEST_F(ListPaging, PagePastOneHundredIsRefusedWithTheListsUsualFailure)
{
    struct Case {
        char const* label;
        json paging;
        std::string detail;
    };
    Case cases[] = {
        { "page 101", { { "page_size", 20 }, { "page_number", 101 } }, "page number must be a number between 1 and 100 (got 101)" },
        { "page 0", { { "page_number", 0 } }, "page number must be a number between 1 and 100 (got 0)" },
        { "size 101", { { "page_size", 101 }, { "page_number", 1 } }, "page size must be a number between 1 and 100 (got 101)" },
        { "size 101 beside a cursor", { { "page_size", 101 }, { "page_cursor", "L9" } }, "page size must be a number between 1 and 100 (got 101)" },
    };
    service.set_default(Answer::json(200, { { "data", json::array() } }));
    for (auto const& kind : list_kinds())
        for (auto const& c : cases) {
            SCOPED_TRACE(kind.procedure + ", " + c.label);
            service.clear();
            auto r = list(kind.procedure, merged(kind.filters, c.paging));
            ASSERT_FALSE(r.ok);
            EXPECT_EQ(r.code, 400);
            EXPECT_EQ(r.message, kind.failure + ": " + kind.refused_prefix + c.detail);
            EXPECT_EQ(service.count(), 1u) << "asked once, never again";
        }
}

namespace {

struct LongList {
    char const* procedure;
    std::string path;
    std::function<json(std::string const&)> resource;
};

json product_resource(std::string const& id)
{
    return { { "id", id }, { "type", "products" },
        { "attributes", { { "name", "App " + id }, { "code", nullptr }, { "distributionStrategy", "LICENSED" }, { "platforms", json::array() },
                            { "permissions", nullptr }, { "metadata", json::object() }, { "created", "2024-05-01T10:00:00.000Z" },
                            { "updated", "2024-05-01T10:00:00.000Z" } } } };
}

}

TEST_F(ListPaging, ListOfMoreThanTwoThousandIsReadToItsEndWithCursors)
{
    // 20 to a page, as the screens read: record 2,001 is on page 101, which the service refuses.
    constexpr size_t total = 2'050;
    constexpr size_t size = 20;
    LongList lists[] = {
        { "license.list_licenses", "/v1/licenses", [](std::string const& id) { return license_resource(id, { { "name", "Pro" }, { "status", "ACTIVE" } }); } },
        { "machine.list_machines", "/v1/machines", [](std::string const& id) { return machine_resource(id); } },
        { "product.list_products", "/v1/products", &product_resource },
    };
    for (auto const& l : lists) {
        SCOPED_TRACE(l.procedure);
        service.clear();
        std::vector<json> records;
        std::vector<std::string> ids;
        for (size_t i = total; i > 0; --i) { // newest first
            ids.push_back(fmt::format("rec-{:04}", i));
            records.push_back(l.resource(ids.back()));
        }
        service.serve_list(l.path, records);

        auto refused = list(l.procedure, { { "page_size", size }, { "page_number", 101 } });
        ASSERT_FALSE(refused.ok);
        EXPECT_EQ(refused.code, 400);
        service.clear();
        service.serve_list(l.path, records);

        std::vector<std::string> read;
        json paging = { { "page_size", size } };
        for (;;) {
            auto page = list(l.procedure, paging);
            ASSERT_TRUE(page.ok) << page.message << " after " << read.size();
            for (auto const& record : page.data)
                read.push_back(record["id"]);
            if (page.data.size() < size)
                break;
            paging["page_cursor"] = read.back();
        }
        EXPECT_EQ(read, ids);
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), (total + size - 1) / size);
        EXPECT_EQ(sent[0].query()->find("page%5Bcursor%5D"), std::string::npos);
        for (size_t i = 1; i < sent.size(); ++i) {
            EXPECT_NE(sent[i].target.find("page%5Bcursor%5D=" + ids[i * size - 1]), std::string::npos) << sent[i].target;
            EXPECT_EQ(sent[i].target.find("page%5Bnumber%5D"), std::string::npos) << sent[i].target;
        }
    }
}

TEST_F(ListPaging, StandInPagesAServedListAsTheServiceDoes)
{
    std::vector<json> records;
    for (auto id : { "p5", "p4", "p3", "p2", "p1" })
        records.push_back(product_resource(id));
    service.serve_list("/v1/products", records);
    struct Case {
        json paging;
        std::vector<std::string> ids;
    };
    Case cases[] = {
        { { { "page_size", 2 } }, { "p5", "p4" } },
        { { { "page_size", 2 }, { "page_number", 3 } }, { "p1" } },
        { { { "page_size", 2 }, { "page_number", 4 } }, {} },
        { { { "page_size", 2 }, { "page_cursor", "p4" } }, { "p3", "p2" } },
        { { { "page_size", 2 }, { "page_cursor", "" } }, { "p5", "p4" } },
        { { { "page_size", 2 }, { "page_cursor", "p1" } }, {} },
        { { { "page_cursor", "p3" } }, { "p2", "p1" } },
        { { { "limit", 3 } }, { "p5", "p4", "p3" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.paging.dump());
        auto r = list("product.list_products", c.paging);
        ASSERT_TRUE(r.ok) << r.message;
        std::vector<std::string> ids;
        for (auto const& record : r.data)
            ids.push_back(record["id"]);
        EXPECT_EQ(ids, c.ids);
    }
}
