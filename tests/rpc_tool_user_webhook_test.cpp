// The user, webhook endpoint and webhook event procedures through the real quorvel-rpc, on an
// account at the public address and on a self-hosted one.

#include "support/rpc_tool.hpp"

using namespace quorvel_test;
using nlohmann::json;

namespace {

using RpcToolUsersAndWebhooks = RpcToolFixture;

Answer one(json resource, int status = 200) { return Answer::json(status, { { "data", std::move(resource) } }); }
Answer many(json resource) { return Answer::json(200, { { "data", json::array({ std::move(resource) }) } }); }

json user_resource(std::string const& id, std::string const& status = "ACTIVE")
{
    return { { "id", id }, { "type", "users" },
        { "attributes", { { "email", id + "@example.com" }, { "firstName", "Ann" }, { "status", status }, { "role", "user" },
                            { "created", "2024-01-01T00:00:00.000Z" }, { "updated", "2024-01-01T00:00:00.000Z" } } },
        { "relationships", json::object() } };
}

json endpoint_resource(std::string const& id)
{
    return { { "id", id }, { "type", "webhook-endpoints" },
        { "attributes", { { "url", "https://hooks.example.com/" + id }, { "subscriptions", { "*" } }, { "signatureAlgorithm", "ed25519" },
                            { "created", "2024-05-01T12:00:00.5+02:00" }, { "updated", "2024-05-01T10:00:00Z" } } },
        { "relationships", { { "account", { { "data", { { "type", "accounts" }, { "id", "acc" } } } } } } } };
}

json event_resource(std::string const& id, std::string const& status = "DELIVERED")
{
    return { { "id", id }, { "type", "webhook-events" },
        { "attributes", { { "endpoint", "https://hooks.example.com/k" }, { "payload", "{\"data\":{\"id\":\"l-1\"}}" }, { "event", "license.created" },
                            { "status", status }, { "lastResponseCode", 200 }, { "lastResponseBody", "ok" },
                            { "created", "2024-05-01T12:00:00.5+02:00" }, { "updated", "2024-05-01T10:00:00Z" } } },
        { "relationships", { { "account", { { "data", { { "type", "accounts" }, { "id", "acc" } } } } } } } };
}

std::vector<ProcedureRow> user_rows()
{
    json user = { { "id", "u-1" }, { "email", "u-1@example.com" }, { "status", "active" } };
    return {
        { "query", "user.list_users", { { "status", "banned" }, { "limit", 5 }, { "roles", { "admin" } }, { "metadata", { { "tier", "gold" } } } },
            { { "GET", "/users?limit=5&status=BANNED&roles%5B%5D=admin&metadata%5Btier%5D=gold", many(user_resource("u-1")) } }, json::array({ user }) },
        { "query", "user.get_user", "u-1", { { "GET", "/users/u-1", one(user_resource("u-1")) } }, user },
        { "mutation", "user.create_user", { { "email", "u-2@example.com" } }, { { "POST", "/users", one(user_resource("u-2"), 201) } },
            { { "id", "u-2" }, { "email", "u-2@example.com" } } },
        // A user is changed without a read first.
        { "mutation", "user.update_user", json::array({ "u-1", { { "first_name", "Ann" } } }), { { "PATCH", "/users/u-1", one(user_resource("u-1")) } }, user },
        { "mutation", "user.delete_user", "u-1", { { "DELETE", "/users/u-1", Answer::empty(204) } }, nullptr },
        { "mutation", "user.ban_user", "u-1", { { "POST", "/users/u-1/actions/ban", one(user_resource("u-1", "BANNED")) } }, { { "status", "banned" } } },
        { "mutation", "user.unban_user", "u-1", { { "POST", "/users/u-1/actions/unban", one(user_resource("u-1")) } }, { { "status", "active" } } },
    };
}

std::vector<ProcedureRow> endpoint_rows()
{
    json endpoint = { { "id", "we-1" }, { "url", "https://hooks.example.com/we-1" }, { "signature_algorithm", "Ed25519" },
        { "created", "2024-05-01T10:00:00.500+00:00" }, { "updated", "2024-05-01T10:00:00+00:00" }, { "account_id", "acc" } };
    return {
        { "query", "webhook_endpoint.list_webhook_endpoints", { { "page_size", 5 }, { "page_number", 2 } },
            { { "GET", "/webhook-endpoints?page%5Bnumber%5D=2&page%5Bsize%5D=5", many(endpoint_resource("we-1")) } }, json::array({ endpoint }) },
        { "query", "webhook_endpoint.get_webhook_endpoint", "we-1", { { "GET", "/webhook-endpoints/we-1", one(endpoint_resource("we-1")) } }, endpoint },
        { "mutation", "webhook_endpoint.create_webhook_endpoint", { { "url", "https://hooks.example.com/we-1" }, { "subscriptions", { "license.created" } } },
            { { "POST", "/webhook-endpoints", one(endpoint_resource("we-1"), 201) } }, endpoint },
        // Changing and removing read the endpoint first and act on the id the service returned.
        { "mutation", "webhook_endpoint.update_webhook_endpoint", json::array({ "we 1", { { "url", "https://hooks.example.com/we-1" } } }),
            { { "GET", "/webhook-endpoints/we%201", one(endpoint_resource("we-1")) }, { "PATCH", "/webhook-endpoints/we-1", one(endpoint_resource("we-1")) } },
            endpoint },
        { "mutation", "webhook_endpoint.delete_webhook_endpoint", "we 1",
            { { "GET", "/webhook-endpoints/we%201", one(endpoint_resource("we-1")) }, { "DELETE", "/webhook-endpoints/we-1", Answer::empty(204) } }, nullptr },
    };
}

std::vector<ProcedureRow> event_rows()
{
    json event = { { "id", "ev-1" }, { "payload", "{\"data\":{\"id\":\"l-1\"}}" }, { "status", "delivered" },
        { "created", "2024-05-01T10:00:00.500+00:00" }, { "last_response_code", 200 } };
    return {
        { "query", "webhook_events.list_webhook_events", { { "limit", 10 } }, { { "GET", "/webhook-events?limit=10", many(event_resource("ev-1")) } },
            json::array({ event }) },
        { "query", "webhook_events.get_webhook_event", "ev-1", { { "GET", "/webhook-events/ev-1", one(event_resource("ev-1")) } }, event },
        { "mutation", "webhook_events.retry_webhook_event", "ev 1",
            { { "GET", "/webhook-events/ev%201", one(event_resource("ev-1")) },
                { "POST", "/webhook-events/ev-1/actions/retry", one(event_resource("ev-1", "DELIVERING")) } },
            { { "id", "ev-1" }, { "status", "delivering" } } },
        { "mutation", "webhook_events.delete_webhook_event", "ev 1",
            { { "GET", "/webhook-events/ev%201", one(event_resource("ev-1")) }, { "DELETE", "/webhook-events/ev-1", Answer::empty(204) } }, nullptr },
    };
}

}

TEST_F(RpcToolUsersAndWebhooks, EveryUserProcedureReachesBothAccountForms)
{
    run_on_both(user_rows());
}

TEST_F(RpcToolUsersAndWebhooks, EveryWebhookEndpointProcedureReachesBothAccountForms)
{
    run_on_both(endpoint_rows());
}

TEST_F(RpcToolUsersAndWebhooks, EveryWebhookEventProcedureReachesBothAccountForms)
{
    run_on_both(event_rows());
}
