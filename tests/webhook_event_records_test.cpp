/*
 * Tests the conversion of one webhook event without any HTTP: read_service_webhook_event checks a
 * service resource and turns it into an event, to_webhook_event_response consumes that event to
 * build the page's record, and the record is written out or compared by field. Most tests take a
 * fresh resource(), change one part and look at what the reader makes of it. The last test covers
 * the TypeScript text generated for the record types.
 */
#include <gtest/gtest.h>

#include "support/service_json.hpp"
#include "api/handlers/webhook_event/documents.hpp"
#include "records/text_writer.hpp"
#include "util/json_view.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers::webhook_event;
using records::Json;

namespace {

// A valid resource with every optional part present, so a test can break one thing and know that
// the failure comes from it. The two dates have different fractions to show how they are printed:
// .5 becomes .500, while .000001 keeps its six digits.
Json resource()
{
    return Json::parse(R"({
        "id": "ev-1", "type": "webhook-events",
        "attributes": {"endpoint": "https://hooks.example.com/k", "payload": "{\"data\":{\"id\":\"l-1\"}}",
            "event": "license.created", "status": "FAILED", "lastResponseCode": 502, "lastResponseBody": "Bad Gateway",
            "created": "2024-05-01T12:00:00.5+02:00", "updated": "2024-05-01T10:00:01.000001Z"},
        "relationships": {"account": {"data": {"type": "accounts", "id": "acc"}}}})");
}

}

TEST(ServiceWebhookEventReading, ConvertsStatusAndDatesAndKeepsThePayload)
{
    // The event is moved into the response below, so it can be converted once; the error text is
    // read before that, and only when reading failed.
    auto event = read_service_webhook_event(quorvel_test::in_place(resource()));
    ASSERT_TRUE(event) << event.error().text;
    EXPECT_EQ(records::write(to_webhook_event_response(std::move(event.value()))),
        Json::parse(R"({"id":"ev-1","endpoint":"https://hooks.example.com/k","payload":"{\"data\":{\"id\":\"l-1\"}}",
            "event":"license.created","status":"failed","last_response_code":502,"last_response_body":"Bad Gateway",
            "created":"2024-05-01T10:00:00.500+00:00","updated":"2024-05-01T10:00:01.000001+00:00","account_id":"acc"})"));
}

TEST(ServiceWebhookEventReading, PayloadPassesThroughWhateverItsKindWithItsNumbersAsWritten)
{
    // Written back as the page receives it, each number as the service wrote it (members in the
    // order the tree keeps them, by name).
    for (std::string payload : { "null", R"({"a":{},"b":[1,2.5,null]})", R"("text")", "3",
             R"({"big":123456789012345678901234567890,"d":0.1000000000000000000000000001,"far":1e400,"n":1.10,"neg":-0})" }) {
        auto r = resource();
        // The payload is spliced into the text instead of being set as a Json value, so that its
        // digits reach JsonDocument exactly as listed above.
        r["attributes"]["payload"] = "@payload@";
        auto text = r.dump();
        // The search includes the quotes around the placeholder, so they are replaced as well;
        // left in place, they would turn each payload into a string.
        text.replace(text.find(R"("@payload@")"), std::string_view(R"("@payload@")").size(), payload);
        auto document = util::JsonDocument::parse(text);
        ASSERT_TRUE(document) << payload;
        auto event = read_service_webhook_event(document.value().root());
        ASSERT_TRUE(event) << payload;
        std::string written;
        ASSERT_TRUE(records::write_text(to_webhook_event_response(std::move(event.value())), written));
        // The comma ends the match: without it, payload 3 would also be found in a longer number
        // such as 30. It is there because the event member follows the payload.
        EXPECT_NE(written.find(R"("payload":)" + payload + ","), std::string::npos) << written;
    }
    // A null payload is a value and passes, but the member itself must be there.
    auto missing = resource();
    missing["attributes"].erase("payload");
    EXPECT_FALSE(read_service_webhook_event(quorvel_test::in_place(missing)));
}

TEST(ServiceWebhookEventReading, StatusTableAndUnknownTexts)
{
    // FAILED and failed both end as "failed", one through the table and the other untouched, so
    // the page can't tell them apart.
    std::pair<char const*, char const*> cases[] = {
        { "DELIVERING", "delivering" }, { "DELIVERED", "delivered" }, { "FAILING", "failing" }, { "FAILED", "failed" },
        // Texts no table knows come through as the service wrote them.
        { "failed", "failed" }, { "QUEUED", "QUEUED" },
    };
    for (auto [service, page] : cases) {
        auto r = resource();
        r["attributes"]["status"] = service;
        auto event = read_service_webhook_event(quorvel_test::in_place(r));
        ASSERT_TRUE(event) << service;
        EXPECT_EQ(to_webhook_event_response(std::move(event.value())).status, page);
    }
}

TEST(ServiceWebhookEventReading, OptionalPartsAbsentOrNullGiveNull)
{
    auto absent = resource();
    absent["attributes"].erase("lastResponseCode");
    absent["attributes"].erase("lastResponseBody");
    // Removes the account but leaves relationships in place, because a resource without
    // relationships is refused, as the no_relationships case below shows.
    absent["relationships"].erase("account");
    auto nulls = resource();
    nulls["attributes"]["lastResponseCode"] = nullptr;
    nulls["attributes"]["lastResponseBody"] = nullptr;
    // Here the account is present and its data is null, one level deeper than in the absent
    // variant; both must give no account id.
    nulls["relationships"]["account"]["data"] = nullptr;
    for (auto const& r : { absent, nulls }) {
        auto response = to_webhook_event_response(read_service_webhook_event(quorvel_test::in_place(r)).value());
        EXPECT_EQ(response.last_response_code, std::nullopt);
        EXPECT_EQ(response.last_response_body, std::nullopt);
        EXPECT_EQ(response.account_id, std::nullopt);
    }
}

TEST(ServiceWebhookEventReading, WrongKindsAndMissingPartsFail)
{
    struct Case {
        char const* label;
        std::function<void(Json&)> spoil;
    };
    // The type member is required even though the response doesn't carry it. 2147483648 is one
    // past the 32-bit signed maximum, and month 13 makes the date invalid. An optional member may
    // be absent or null, but a value of the wrong kind still fails and isn't treated as null.
    Case cases[] = {
        { "status_number", [](Json& r) { r["attributes"]["status"] = 1; } },
        { "status_missing", [](Json& r) { r["attributes"].erase("status"); } },
        { "endpoint_null", [](Json& r) { r["attributes"]["endpoint"] = nullptr; } },
        { "event_missing", [](Json& r) { r["attributes"].erase("event"); } },
        { "code_fraction", [](Json& r) { r["attributes"]["lastResponseCode"] = 200.5; } },
        { "code_beyond_i32", [](Json& r) { r["attributes"]["lastResponseCode"] = 2147483648LL; } },
        { "body_number", [](Json& r) { r["attributes"]["lastResponseBody"] = 5; } },
        { "created_bad", [](Json& r) { r["attributes"]["created"] = "2024-13-01T00:00:00Z"; } },
        { "updated_missing", [](Json& r) { r["attributes"].erase("updated"); } },
        { "no_type", [](Json& r) { r.erase("type"); } },
        { "no_relationships", [](Json& r) { r.erase("relationships"); } },
        { "relationships_text", [](Json& r) { r["relationships"] = "acc"; } },
        { "attributes_short_array", [](Json& r) { r["attributes"] = Json::array({ "https://e" }); } },
        { "account_id_number", [](Json& r) { r["relationships"]["account"]["data"]["id"] = 1; } },
    };
    for (auto const& c : cases) {
        // A new copy for each case, so that one case's damage doesn't hide the next.
        auto r = resource();
        c.spoil(r);
        auto event = read_service_webhook_event(quorvel_test::in_place(r));
        ASSERT_FALSE(event) << c.label;
        // Each of these must be reported as a JSON error, the kind that stands for an answer of
        // the wrong shape.
        EXPECT_EQ(event.error().kind, api::ServiceErrorKind::Json) << c.label;
    }
}

TEST(WebhookEventRecordTypes, DescribeMembersInOrderWithNullables)
{
    // Types are rendered in the order they were registered. The request's member order also
    // matters to callers, since the list procedure accepts an array filled by position. Payload
    // has no "| null" although null is allowed there, because JsonValue stands for it.
    records::TypeRegistry r;
    records::typescript<WebhookEventResponse>(r);
    records::typescript<ListWebhookEventsRequestDto>(r);
    EXPECT_EQ(r.render(),
        "export type WebhookEventResponse = { id: string; endpoint: string; payload: JsonValue; event: string; "
        "status: string; last_response_code: number | null; last_response_body: string | null; created: string; "
        "updated: string; account_id: string | null }\n\n"
        "export type ListWebhookEventsRequestDto = { limit: number | null; page_size: number | null; "
        "page_number: number | null; page_cursor: string | null }\n\n");
}
