/*
 * Checks how a policy resource from the service becomes the response document that callers see.
 * Each test starts from a good set of attributes, changes a few through policy() and sends the
 * result through read_service_policy and to_response, which read_json joins into one step. Unknown
 * strategy texts must survive the conversion, while a missing required attribute or a value of the
 * wrong type must fail it. The last test applies the same rules to a list of policies.
 */
#include <gtest/gtest.h>

#include "support/service_json.hpp"
#include "api/handlers/policy/documents.hpp"
#include "api/handlers/common/resource_reader.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;
using namespace quorvel_lib::api::handlers::policy;
using Json = nlohmann::json;

namespace {

Json attributes()
{
    return {
        { "name", "Pro" }, { "scheme", nullptr }, { "strict", false }, { "floating", true }, { "requireHeartbeat", false },
        { "expirationStrategy", "RESTRICT_ACCESS" }, { "authenticationStrategy", "TOKEN" },
        { "machineLeasingStrategy", "PER_LICENSE" }, { "processLeasingStrategy", "PER_MACHINE" },
        { "overageStrategy", "NO_OVERAGE" }, { "transferStrategy", "KEEP_POLICY" },
        { "encrypted", false }, { "protected", true }, { "requireCheckIn", false }, { "usePool", false },
        { "created", "2024-05-01T10:00:00.1Z" }, { "updated", "2024-05-02T10:00:00+00:00" },
    };
}

// Attributes not named in changes keep their baseline value. The absent marker removes an
// attribute while null stores a JSON null, so tests can cover both states. A null relationships
// argument means the default product and account; an empty object is used as given.
Json policy(Json changes, Json relationships = nullptr, char const* id = "pol1")
{
    Json a = attributes();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().is_string() && it.value() == "<absent>")
            a.erase(it.key());
        else
            a[it.key()] = it.value();
    }
    if (relationships.is_null())
        relationships = { { "product", { { "data", { { "type", "products" }, { "id", "prod1" } } } } },
            { "account", { { "data", { { "type", "accounts" }, { "id", "acc" } } } } } };
    return { { "id", id }, { "type", "policies" }, { "attributes", a }, { "relationships", relationships } };
}

Result<Json, ServiceError> read_json(Json const& resource)
{
    auto p = read_service_policy(quorvel_test::in_place(resource));
    // The read error is handed on unconverted, so that tests can check its kind.
    if (!p)
        return std::move(p).release_error();
    return records::write(to_response(std::move(p).value()));
}

}

TEST(PolicyDocument, ConvertsStrategiesToDisplayNamesAndCarriesUnknownTexts)
{
    struct Case {
        Json changes;
        char const* member;
        Json expected;
    };
    // Rows with no changes read the baseline attributes. Known texts lose their underscores and
    // change case, as ALLOW_1_25X_OVERAGE to Allow125xOverage, while ALLOW_1_25_X_OVERAGE is not a
    // known spelling and comes out untouched. 2147483648 is one above the largest signed 32-bit
    // value and 4294967296 one above the largest unsigned one, so durations need a wider type.
    Case cases[] = {
        { Json::object(), "expiration_strategy", "RestrictAccess" },
        { Json::object(), "machine_leasing_strategy", "PerLicense" },
        { Json::object(), "process_leasing_strategy", "PerMachine" },
        { Json::object(), "protected", true },
        { Json::object(), "machine_uniqueness_strategy", nullptr },
        { { { "machineUniquenessStrategy", "UNIQUE_PER_MACHINE" } }, "machine_uniqueness_strategy", "UniquePerMachine" },
        { { { "componentMatchingStrategy", "MATCH_MOST" } }, "component_matching_strategy", "MatchMost" },
        { { { "authenticationStrategy", "NONE" } }, "authentication_strategy", "None" },
        { { { "overageStrategy", "ALLOW_1_25X_OVERAGE" } }, "overage_strategy", "Allow125xOverage" },
        { { { "overageStrategy", "ALLOW_1_5X_OVERAGE" } }, "overage_strategy", "Allow15xOverage" },
        { { { "overageStrategy", "ALLOW_2X_OVERAGE" } }, "overage_strategy", "Allow2xOverage" },
        { { { "overageStrategy", "ALLOW_1_25_X_OVERAGE" } }, "overage_strategy", "ALLOW_1_25_X_OVERAGE" },
        { { { "transferStrategy", "RESET_EXPIRY" } }, "transfer_strategy", "ResetExpiry" },
        { { { "expirationStrategy", "SOMETHING_NEW" } }, "expiration_strategy", "SOMETHING_NEW" },
        { { { "heartbeatCullStrategy", "DEACTIVATE_DEAD" } }, "heartbeat_cull_strategy", "DEACTIVATE_DEAD" },
        { { { "duration", 86400 } }, "duration", 86400 },
        { { { "duration", nullptr } }, "duration", nullptr },
        { Json::object(), "duration", nullptr },
        { { { "duration", 2147483648LL } }, "duration", 2147483648LL },
        { { { "heartbeatDuration", 4294967296LL } }, "heartbeat_duration", 4294967296LL },
        { { { "maxMachines", -1 } }, "max_machines", -1 },
        { { { "checkInInterval", "day" }, { "checkInIntervalCount", 3 } }, "check_in_interval_count", 3 },
        { { { "metadata", { { "n", { { "deep", { 1, "x", false } } } } } } }, "metadata", { { "n", { { "deep", { 1, "x", false } } } } } },
        { Json::object(), "metadata", nullptr },
        { Json::object(), "created", "2024-05-01T10:00:00.1Z" },
        { Json::object(), "product_id", "prod1" },
    };
    for (auto const& c : cases) {
        auto j = read_json(policy(c.changes));
        ASSERT_TRUE(j) << c.changes.dump() << " " << j.error().text;
        // The size is checked before the lookup below, because operator[] on a non-const object
        // adds a missing name with a null value. The count stays 38 in each case, as optional
        // attributes the service left out are written as null.
        EXPECT_EQ(j->size(), 38u);
        EXPECT_EQ((*j)[c.member], c.expected) << c.changes.dump();
        EXPECT_FALSE(j->contains("scheme"));
    }
}

TEST(PolicyDocument, ProductIdComesFromTheProductRelationship)
{
    struct Case {
        Json relationships;
        Json expected;
    };
    Case cases[] = {
        { { { "product", { { "data", nullptr } } } }, nullptr },
        { { { "account", { { "data", { { "type", "accounts" }, { "id", "a" } } } } } }, nullptr },
        { Json::object(), nullptr },
        { { { "product", { { "links", { { "related", "/x" } } } } } }, nullptr },
        { { { "product", { { "data", { { "type", "products" }, { "id", "p9" } } } } } }, "p9" },
    };
    for (auto const& c : cases) {
        auto j = read_json(policy(Json::object(), c.relationships));
        ASSERT_TRUE(j) << c.relationships.dump();
        EXPECT_EQ((*j)["product_id"], c.expected) << c.relationships.dump();
    }
    // Passing null would bring back the default relationships, so the member is erased from the
    // finished resource.
    auto none = policy(Json::object());
    none.erase("relationships");
    EXPECT_TRUE(read_json(none));
    // A missing product gives a null product_id, but an id of the wrong type fails the read.
    EXPECT_FALSE(read_json(policy(Json::object(), { { "product", { { "data", { { "id", 5 } } } } } })));
}

TEST(PolicyDocument, MissingOrWronglyTypedAttributesFailTheResource)
{
    // Each row spoils one attribute of a good resource. maxMachines is held to 32 bits, so
    // 2147483648 fails here though duration accepts it, and 1.5 fails because a duration must be a
    // whole number.
    Json cases[] = {
        { { "name", "<absent>" } },
        { { "strict", nullptr } },
        { { "usePool", "<absent>" } },
        { { "protected", "true" } },
        { { "overageStrategy", nullptr } },
        { { "transferStrategy", 1 } },
        { { "created", "<absent>" } },
        { { "duration", "86400" } },
        { { "duration", 1.5 } },
        { { "maxMachines", 2147483648LL } },
        { { "maxUsers", "5" } },
        { { "checkInInterval", 3 } },
        { { "machineMatchingStrategy", false } },
        { { "metadata", "x" } },
    };
    for (auto const& changes : cases) {
        auto j = read_json(policy(changes));
        ASSERT_FALSE(j) << changes.dump();
        EXPECT_EQ(j.error().kind, ServiceErrorKind::Json);
    }
}

TEST(PolicyDocument, UnknownTextsKeepTheListWholeButAWrongKindFailsIt)
{
    Json list = { { "data", {
        policy({ { "overageStrategy", "ALLOW_1_5X_OVERAGE" } }, nullptr, "a"),
        policy({ { "transferStrategy", "RESET_EXPIRY" }, { "machineMatchingStrategy", "MATCH_EXACTLY_THREE" } }, nullptr, "b"),
    } } };
    // The reader is passed in as a function and applied to the entries of data; their order is
    // kept, so index 1 is policy b.
    auto read = handlers::read_document_list(quorvel_test::in_place(list), read_service_policy);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    auto second = to_response((*read)[1]);
    EXPECT_EQ(second.id, "b");
    EXPECT_EQ(second.transfer_strategy, "ResetExpiry");
    EXPECT_EQ(second.machine_matching_strategy, "MATCH_EXACTLY_THREE");

    // One unreadable entry fails the whole list instead of being dropped, so a caller cannot take
    // a shortened list for a complete one.
    list["data"].push_back(policy({ { "expirationStrategy", 3 } }, nullptr, "c"));
    EXPECT_FALSE(handlers::read_document_list(quorvel_test::in_place(list), read_service_policy));
}
