/*
 * Checks the webhook endpoint records on their own, without a router or a service. The first tests
 * cover the text tables for event types and signature algorithms, the next which JSON inputs the
 * request records accept. The reading tests start from one complete resource, change a part of it,
 * and follow it through read_service_webhook_endpoint and to_webhook_endpoint_response to the
 * values the page receives. The last one fixes the TypeScript text written for the records.
 */
#include <gtest/gtest.h>

#include "support/service_json.hpp"
#include "api/handlers/webhook_endpoint/documents.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers::webhook_endpoint;
using records::Json;

namespace {

// ok tells only whether the JSON can be read as the record; the values read are not compared.
struct InputCase {
    char const* label;
    char const* json;
    bool ok;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its label instead
// of raw bytes.
std::ostream& operator<<(std::ostream& o, InputCase const& c) { return o << c.label; }
std::string label(::testing::TestParamInfo<InputCase> const& info) { return info.param.label; }

// Gives a complete, readable endpoint, so a test that changes one part knows that this part caused
// the outcome. The patch reaches the attributes only; relationships have to be edited on the
// result.
Json resource(Json attributes_patch = Json::object())
{
    Json r = Json::parse(R"({
        "id": "we-1", "type": "webhook-endpoints",
        "attributes": {"url": "https://hooks.example.com/k", "subscriptions": ["*", "policy.created"],
            "signatureAlgorithm": "ed25519", "apiVersion": "1.7",
            "created": "2024-05-01T12:00:00.500+02:00", "updated": "2024-05-01T10:00:00Z"},
        "relationships": {"account": {"links": {}, "data": {"type": "accounts", "id": "acc"}},
            "environment": {"data": {"type": "environments", "id": "env"}}}})");
    // In a merge patch a null removes the member and any other value replaces it. A case written
    // with nullptr therefore tests an absent attribute, not one that is null.
    r["attributes"].merge_patch(attributes_patch);
    return r;
}

}

TEST(WebhookSubscriptions, AllTwentyFiveTextsRoundTripAndNothingElse)
{
    char const* accepted[] = { "*", "account.billing.updated", "account.plan.updated", "account.updated",
        "license.created", "license.deleted", "license.expired", "license.reinstated", "license.renewed",
        "license.revoked", "license.suspended", "license.updated", "license.validation.failed",
        "license.validation.succeeded", "machine.created", "machine.deleted", "machine.heartbeat.dead",
        "machine.heartbeat.ping", "machine.heartbeat.reset", "machine.updated", "user.banned", "user.created",
        "user.deleted", "user.unbanned", "user.updated" };
    for (char const* text : accepted) {
        auto type = parse_webhook_event(text);
        ASSERT_TRUE(type) << text;
        EXPECT_EQ(event_type_text(*type), text);
    }
    // Matching is exact in case and spacing. A text refused here, such as policy.created, can
    // still be a subscription of an endpoint, because those are carried as plain texts and not
    // through this table.
    for (char const* text : { "USER.CREATED", " user.created", "policy.created", "license.checked-in",
             "machine.heartbeat.resurrected", "", "**" })
        EXPECT_EQ(parse_webhook_event(text), std::nullopt) << text;
}

TEST(WebhookSignatureAlgorithms, PageTextsAndServiceTextsAreDistinctTables)
{
    EXPECT_EQ(parse_signature_algorithm("ed25519"), WebhookSignatureAlgorithm::Ed25519);
    EXPECT_EQ(parse_signature_algorithm("rsa-pss-sha256"), WebhookSignatureAlgorithm::RsaPssSha256);
    EXPECT_EQ(parse_signature_algorithm("rsa-sha256"), WebhookSignatureAlgorithm::RsaSha256);
    // These are display names and service key types. They are not request texts, even where the
    // service side reads them, as it does RSA_2048_PKCS1_SHA256.
    for (char const* text : { "Ed25519", "RsaPssSha256", "ED25519", "", "RSA_2048_PKCS1_SHA256" })
        EXPECT_EQ(parse_signature_algorithm(text), std::nullopt) << text;

    // Reading is wider than requesting: each algorithm has two service spellings that lead to one
    // display name. ED25519 is read here although the request table above refuses it.
    std::pair<char const*, char const*> read[] = {
        { "ed25519", "Ed25519" }, { "ED25519", "Ed25519" },
        { "rsa-pss-sha256", "RsaPssSha256" }, { "RSA_2048_PSS_SHA256", "RsaPssSha256" },
        { "rsa-sha256", "RsaSha256" }, { "RSA_2048_PKCS1_SHA256", "RsaSha256" },
    };
    for (auto [service, display] : read) {
        auto algorithm = read_signature_algorithm(service);
        ASSERT_TRUE(algorithm) << service;
        EXPECT_EQ(display_name(*algorithm), display);
    }
}

// The number beside each case picks the record that reads its JSON, so three input shapes share
// one test body.
class EndpointInputs : public ::testing::TestWithParam<std::pair<InputCase, int>> { };

using UpdateInput = std::tuple<std::string, UpdateWebhookEndpointRequestDto>;
using ListInput = std::optional<ListWebhookEndpointsRequestDto>;

// 0: create record, 1: update pair, 2: list input
TEST_P(EndpointInputs, AreReadByTheRecordRules)
{
    auto [c, which] = GetParam();
    auto j = Json::parse(c.json);
    // The update input is a tuple, so its JSON must be an array of exactly two. The list input is
    // optional, which is why null is readable there. Any number other than 0 or 1 falls through to
    // the list record.
    bool ok = which == 0 ? records::read<CreateWebhookEndpointRequestDto>(j).has_value()
        : which == 1     ? records::read<UpdateInput>(j).has_value()
                         : records::read<ListInput>(j).has_value();
    EXPECT_EQ(ok, c.ok);
}
// Unknown members are ignored, as in create_extra_member. The array form of a create needs all
// four members, but an update's changes have three, so [null,null,"ed25519"] is complete. The
// limit 2147483648 is 2^31, one above the largest signed 32-bit value. Labels become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EndpointInputs,
    ::testing::Values(std::pair { InputCase { "create_url_only", R"({"url":""})", true }, 0 },
        std::pair { InputCase { "create_extra_member", R"({"url":"u","secret":1})", true }, 0 },
        std::pair { InputCase { "create_no_url", R"({"subscriptions":[]})", false }, 0 },
        std::pair { InputCase { "create_url_null", R"({"url":null})", false }, 0 },
        std::pair { InputCase { "create_subscription_null", R"({"url":"u","subscriptions":["user.created",null]})", false }, 0 },
        std::pair { InputCase { "create_array_4", R"(["u",null,null,"env"])", true }, 0 },
        std::pair { InputCase { "create_array_3", R"(["u",null,null])", false }, 0 },
        std::pair { InputCase { "update_empty", R"(["e",{}])", true }, 1 },
        std::pair { InputCase { "update_array_3", R"(["e",[null,null,"ed25519"]])", true }, 1 },
        std::pair { InputCase { "update_id_only", R"(["e"])", false }, 1 },
        std::pair { InputCase { "update_three", R"(["e",{},{}])", false }, 1 },
        std::pair { InputCase { "update_id_number", R"([1,{}])", false }, 1 },
        std::pair { InputCase { "update_object", R"({"id":"e"})", false }, 1 },
        std::pair { InputCase { "list_null", "null", true }, 2 },
        std::pair { InputCase { "list_empty", "{}", true }, 2 },
        std::pair { InputCase { "list_three_nulls", "[null,null,null]", true }, 2 },
        std::pair { InputCase { "list_negative", R"({"limit":-1})", true }, 2 },
        std::pair { InputCase { "list_empty_array", "[]", false }, 2 },
        std::pair { InputCase { "list_one_number", "[1]", false }, 2 },
        std::pair { InputCase { "list_fraction", R"({"limit":2.5})", false }, 2 },
        std::pair { InputCase { "list_digits_text", R"({"limit":"5"})", false }, 2 },
        std::pair { InputCase { "list_beyond_i32", R"({"limit":2147483648})", false }, 2 }),
    [](auto const& info) { return std::string(info.param.first.label); });

TEST(ServiceWebhookEndpointReading, DatesGoToUtcAndTheRestIsCarried)
{
    auto endpoint = read_service_webhook_endpoint(quorvel_test::in_place(resource()));
    ASSERT_TRUE(endpoint) << endpoint.error().text;
    // The response is built from the moved endpoint, which should not be used afterwards. The
    // resource's apiVersion and relationship links have no place in the response.
    EXPECT_EQ(records::write(to_webhook_endpoint_response(std::move(endpoint.value()))),
        Json::parse(R"({"id":"we-1","url":"https://hooks.example.com/k","subscriptions":["*","policy.created"],
            "signature_algorithm":"Ed25519","created":"2024-05-01T10:00:00.500+00:00",
            "updated":"2024-05-01T10:00:00+00:00","account_id":"acc","environment_id":"env"})"));
}

TEST(ServiceWebhookEndpointReading, AbsentPartsGiveEmptyOrNull)
{
    auto r = resource({ { "subscriptions", nullptr } });
    r["attributes"].erase("subscriptions");
    // The two relationships are absent in different ways, one missing altogether and one present
    // with null data, and both must give null ids.
    r["relationships"].erase("environment");
    r["relationships"]["account"]["data"] = nullptr;
    auto response = to_webhook_endpoint_response(read_service_webhook_endpoint(quorvel_test::in_place(r)).value());
    EXPECT_EQ(response.subscriptions, std::vector<std::string> {});
    EXPECT_EQ(response.account_id, std::nullopt);
    EXPECT_EQ(response.environment_id, std::nullopt);

    // A resource with no relationships at all is still readable.
    r.erase("relationships");
    EXPECT_TRUE(read_service_webhook_endpoint(quorvel_test::in_place(r)));
}

TEST(ServiceWebhookEndpointReading, UnknownAlgorithmIsCarriedAndWrongKindsFail)
{
    struct Case {
        char const* label;
        Json patch;
        std::optional<char const*> algorithm; // nullopt: unreadable
    };
    // An unknown algorithm text is carried to the response, but a missing or numeric one makes the
    // whole endpoint unreadable. The same goes for a missing url, a date that cannot be parsed,
    // and a lone "*" where an array is expected.
    Case cases[] = {
        { "rsa_sha256", { { "signatureAlgorithm", "rsa-sha256" } }, "RsaSha256" },
        { "pkcs1_key_type", { { "signatureAlgorithm", "RSA_2048_PKCS1_SHA256" } }, "RsaSha256" },
        { "unknown", { { "signatureAlgorithm", "hmac-sha512" } }, "hmac-sha512" },
        { "algorithm_missing", { { "signatureAlgorithm", nullptr } }, std::nullopt },
        { "algorithm_number", { { "signatureAlgorithm", 1 } }, std::nullopt },
        { "url_missing", { { "url", nullptr } }, std::nullopt },
        { "created_not_a_date", { { "created", "yesterday" } }, std::nullopt },
        { "updated_missing", { { "updated", nullptr } }, std::nullopt },
        { "subscriptions_text", { { "subscriptions", "*" } }, std::nullopt },
    };
    for (auto const& c : cases) {
        auto endpoint = read_service_webhook_endpoint(quorvel_test::in_place(resource(c.patch)));
        if (!c.algorithm) {
            EXPECT_FALSE(endpoint) << c.label;
            // An unreadable endpoint has no value to convert, so the case ends here.
            continue;
        }
        ASSERT_TRUE(endpoint) << c.label;
        EXPECT_EQ(to_webhook_endpoint_response(std::move(endpoint.value())).signature_algorithm, *c.algorithm) << c.label;
    }
    // Null linkage data is allowed, but other wrong kinds are not: first a text where the object
    // belongs, then an object whose id is a number.
    auto linkage_as_text = resource();
    linkage_as_text["relationships"]["account"]["data"] = "acc";
    EXPECT_FALSE(read_service_webhook_endpoint(quorvel_test::in_place(linkage_as_text)));
    auto numeric_linkage_id = resource();
    numeric_linkage_id["relationships"]["environment"]["data"]["id"] = 3;
    EXPECT_FALSE(read_service_webhook_endpoint(quorvel_test::in_place(numeric_linkage_id)));
}

TEST(WebhookEndpointRecordTypes, DescribeMembersInOrderWithNullables)
{
    // The types are rendered in the order they are registered, so moving one of these calls
    // changes the expected text.
    records::TypeRegistry r;
    records::typescript<WebhookEndpointResponse>(r);
    records::typescript<CreateWebhookEndpointRequestDto>(r);
    records::typescript<UpdateWebhookEndpointRequestDto>(r);
    records::typescript<ListWebhookEndpointsRequestDto>(r);
    // In the update record the members carry a question mark as well as null, so a caller may
    // leave them out. The create and list records mark theirs as nullable only. The update type
    // has no environment_id.
    EXPECT_EQ(r.render(),
        "export type WebhookEndpointResponse = { id: string; url: string; subscriptions: string[]; "
        "signature_algorithm: string; created: string; updated: string; account_id: string | null; "
        "environment_id: string | null }\n\n"
        "export type CreateWebhookEndpointRequestDto = { url: string; subscriptions: string[] | null; "
        "signature_algorithm: string | null; environment_id: string | null }\n\n"
        "export type UpdateWebhookEndpointRequestDto = { url?: string | null; subscriptions?: string[] | null; "
        "signature_algorithm?: string | null }\n\n"
        "export type ListWebhookEndpointsRequestDto = { limit: number | null; page_size: number | null; "
        "page_number: number | null; page_cursor: string | null }\n\n");
}
