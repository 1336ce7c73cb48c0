/*
 * Checks the records beneath the user procedures without a router or any HTTP: how role and status
 * texts are matched, which JSON inputs are accepted, how a service resource becomes a response,
 * and which TypeScript types are rendered. Inputs go from JSON text through records::read, whose
 * empty result means refusal. Resources go through read_service_user and then to_user_response, so
 * a fault in the resource shows up at the first of the two steps. The parameterised suites share
 * one case type and differ only in the type they read.
 */
#include <gtest/gtest.h>

#include "support/service_json.hpp"
#include "api/handlers/user/documents.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers::user;
using records::Json;

namespace {

// One input and whether it can be read. The label becomes part of the test name, so within a suite
// it must be unique and made of letters, digits and underscores.
struct InputCase {
    char const* label;
    char const* json;
    bool ok;
};

// GoogleTest uses this to print the parameter of a failing case; without it the struct would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& o, InputCase const& c) { return o << c.label; }

std::string label(::testing::TestParamInfo<InputCase> const& info) { return info.param.label; }

// A service user resource with every needed attribute; tests patch it.
Json resource(Json attributes_patch = Json::object())
{
    Json r = Json::parse(R"({
        "id": "u-1", "type": "users",
        "attributes": {"email": "ann@example.com", "firstName": "Ann", "lastName": "Lee", "fullName": "Ann Lee",
            "status": "ACTIVE", "role": "user", "permissions": ["license.read"], "metadata": {"tier": "gold"},
            "lastSeenAt": "2024-01-02T03:04:05.123Z", "banReason": null,
            "created": "2024-01-01T00:00:00.000Z", "updated": "2024-01-02T10:00:00+02:00"},
        "relationships": {"account": {"data": {"type": "accounts", "id": "acc"}}}})");
    // Merge patch rules apply: null removes an attribute, and an object is merged into the
    // existing one instead of replacing it. An array or plain value does replace what was there.
    r["attributes"].merge_patch(attributes_patch);
    return r;
}

}

// Each role is converted both ways, so the two directions cannot drift apart unnoticed. The
// rejected texts are near misses: other case, outer spaces, an underscore for the hyphen, a mere
// prefix.
TEST(UserRoles, OnlyExactRoleTextsAreRecognised)
{
    std::pair<char const*, ServiceUserRole> known[] = {
        { "admin", ServiceUserRole::Admin }, { "developer", ServiceUserRole::Developer },
        { "environment", ServiceUserRole::Environment }, { "product", ServiceUserRole::Product },
        { "license", ServiceUserRole::License }, { "sales-agent", ServiceUserRole::SalesAgent },
        { "support-agent", ServiceUserRole::SupportAgent }, { "read-only", ServiceUserRole::ReadOnly },
        { "user", ServiceUserRole::User },
    };
    for (auto [text, role] : known) {
        EXPECT_EQ(convert_to_keygen_role(text), role) << text;
        EXPECT_EQ(role_text(role), text);
    }
    for (char const* text : { "Admin", " admin", "admin ", "", "read_only", "ADMIN", "adm" })
        EXPECT_EQ(convert_to_keygen_role(text), std::nullopt) << '"' << text << '"';
}

// Unknown texts are skipped one by one, so user, superuser, user gives User twice. An empty result
// can mean that no roles were given or that none was known.
TEST(UserRoles, FilterKeepsOrderAndRepeatsAndDropsTheRest)
{
    EXPECT_EQ(filter_keygen_roles({ "user", "superuser", "user" }), (std::vector { ServiceUserRole::User, ServiceUserRole::User }));
    EXPECT_EQ(filter_keygen_roles({ "read-only", "admin" }), (std::vector { ServiceUserRole::ReadOnly, ServiceUserRole::Admin }));
    EXPECT_TRUE(filter_keygen_roles({}).empty());
    EXPECT_TRUE(filter_keygen_roles({ "Admin", "" }).empty());
}

// These are the texts a caller filters by, not those the service writes, which is why BANNED is
// refused here.
TEST(UserStatus, FilterTextsMatchExactlyInLowerCase)
{
    EXPECT_EQ(parse_user_status("active"), ServiceUserStatus::Active);
    EXPECT_EQ(parse_user_status("inactive"), ServiceUserStatus::Inactive);
    EXPECT_EQ(parse_user_status("banned"), ServiceUserStatus::Banned);
    for (char const* text : { "Banned", "BANNED", "suspended", "", " active" })
        EXPECT_EQ(parse_user_status(text), std::nullopt) << text;
}

class CreateUserInput : public ::testing::TestWithParam<InputCase> { };
TEST_P(CreateUserInput, IsReadByTheRecordRules)
{
    EXPECT_EQ(records::read<CreateUserRequestDto>(Json::parse(GetParam().json)).has_value(), GetParam().ok);
}
// Only the kind of each value is judged, so an empty email passes while a null one or a number
// does not. The array form needs all six positions, with null allowed for an optional member; five
// elements are refused even though the missing one is optional.
INSTANTIATE_TEST_SUITE_P(Cases, CreateUserInput,
    ::testing::Values(InputCase { "email_only", R"({"email":"a@b"})", true },
        InputCase { "empty_email", R"({"email":""})", true },
        InputCase { "no_email", R"({"first_name":"A"})", false },
        InputCase { "email_null", R"({"email":null})", false },
        InputCase { "email_number", R"({"email":5})", false },
        InputCase { "permissions_with_null", R"({"email":"a","permissions":["x",null]})", false },
        InputCase { "permissions_as_text", R"({"email":"a","permissions":"x"})", false },
        InputCase { "permissions_empty", R"({"email":"a","permissions":[]})", true },
        InputCase { "metadata_array", R"({"email":"a","metadata":[]})", false },
        InputCase { "array_form", R"(["a",null,null,"admin",[],{}])", true },
        InputCase { "array_form_short", R"(["a",null,null,"admin",[]])", false },
        InputCase { "null", "null", false }),
    label);

// Unknown members are ignored rather than refused, so firstName leaves first_name unset. The role
// is kept as plain text at this stage, even one that no role matches; matching it is a separate
// step. As a plain test it is registered as CreateUserInput, apart from the parameterised
// Cases/CreateUserInput.
TEST(CreateUserInput, ServiceSpellingsAreExtraMembers)
{
    auto r = records::read<CreateUserRequestDto>(Json::parse(R"({"email":"a","firstName":"Ann","role":"Admin"})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first_name, std::nullopt);
    EXPECT_EQ(r->role, "Admin");
}

using UpdateInput = std::tuple<std::string, UpdateUserRequestDto>;
// The tuple is read from an array of exactly two elements, the id and the record.
class UpdateUserInput : public ::testing::TestWithParam<InputCase> { };
TEST_P(UpdateUserInput, IsAnIdAndARecord)
{
    EXPECT_EQ(records::read<UpdateInput>(Json::parse(GetParam().json)).has_value(), GetParam().ok);
}
// The record inside may itself be an array, and then needs exactly five positions: four or six are
// refused. An empty id is accepted here, since reading checks only that it is text.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateUserInput,
    ::testing::Values(InputCase { "id_and_empty", R"(["u",{}])", true },
        InputCase { "empty_id", R"(["",{}])", true },
        InputCase { "record_as_array", R"(["u",[null,null,null,"admin",null]])", true },
        InputCase { "record_array_4", R"(["u",[null,null,null,"admin"]])", false },
        InputCase { "record_array_6", R"(["u",[null,null,null,"admin",null,null]])", false },
        InputCase { "id_only", R"(["u"])", false },
        InputCase { "three_elements", R"(["u",{},1])", false },
        InputCase { "record_null", R"(["u",null])", false },
        InputCase { "id_number", R"([1,{}])", false },
        InputCase { "id_null", R"([null,{}])", false },
        InputCase { "object_with_id", R"({"id":"u"})", false },
        InputCase { "null", "null", false }),
    label);

// Each member of the update record has three states: absent, null or a value. An array cannot omit
// a position, so null there reads as absent; in an object, null is kept as null and a member that
// is not named is absent. Merging the two would make an update clear values it should leave alone.
TEST(UpdateUserInput, ObjectFormTellsNullFromAbsentAndArrayNullLeaves)
{
    auto r = records::read<UpdateInput>(Json::parse(R"(["u",[null,null,null,"admin",null]])"));
    ASSERT_TRUE(r);
    auto const& rec = std::get<1>(*r);
    EXPECT_EQ(rec.role, records::Tri<std::string>::of("admin"));
    EXPECT_TRUE(rec.email.is_absent() && rec.first_name.is_absent() && rec.last_name.is_absent() && rec.metadata.is_absent());

    auto object = records::read<UpdateInput>(Json::parse(R"(["u",{"last_name":null}])"));
    ASSERT_TRUE(object);
    EXPECT_TRUE(std::get<1>(*object).last_name.is_null());
    EXPECT_TRUE(std::get<1>(*object).first_name.is_absent());
}

class ListUsersInput : public ::testing::TestWithParam<InputCase> { };
TEST_P(ListUsersInput, IsNullOrARecord)
{
    EXPECT_EQ(records::read<std::optional<ListUsersFiltersDto>>(Json::parse(GetParam().json)).has_value(), GetParam().ok);
}
// The numbers are unsigned 32-bit integers: 4294967295 is read, while 4294967296, -1 and 1.5 are
// refused, and text is not converted to a number or boolean. Status accepts any text here, as
// matching it against the known ones comes later. The array form needs exactly nine elements.
INSTANTIATE_TEST_SUITE_P(Cases, ListUsersInput,
    ::testing::Values(InputCase { "null", "null", true },
        InputCase { "empty", "{}", true },
        InputCase { "paging", R"({"limit":20,"page_size":20,"page_number":1})", true },
        InputCase { "limit_u32_max", R"({"limit":4294967295})", true },
        InputCase { "limit_negative", R"({"limit":-1})", false },
        InputCase { "limit_too_large", R"({"limit":4294967296})", false },
        InputCase { "limit_fraction", R"({"limit":1.5})", false },
        InputCase { "page_size_text", R"({"page_size":"5"})", false },
        InputCase { "assigned_text", R"({"assigned":"true"})", false },
        InputCase { "roles_text", R"({"roles":"admin"})", false },
        InputCase { "status_any_text", R"({"status":"ACTIVE"})", true },
        InputCase { "array_9", R"([1,2,3,"active",true,"p","g",["admin"],{"k":1}])", true },
        InputCase { "array_8", R"([1,2,3,"active",true,"p","g",["admin"]])", false },
        InputCase { "array_10", R"([1,2,3,"active",true,"p","g",["admin"],{},null])", false },
        InputCase { "text", R"("x")", false }),
    label);

// Two layers are involved: the outer one says whether reading worked, the inner one whether there
// is a record. Null is a successful read with an empty inner layer, which is why the result is
// dereferenced before it is compared.
TEST(ListUsersInput, NullIsNoRecordWhileEmptyObjectIsOne)
{
    EXPECT_EQ(*records::read<std::optional<ListUsersFiltersDto>>(Json(nullptr)), std::nullopt);
    EXPECT_TRUE(records::read<std::optional<ListUsersFiltersDto>>(Json::object())->has_value());
}

// Follows one resource the whole way to the written response. The status changes from BANNED to
// banned, while role and times stay as they were, including the +02:00 offset, which is not
// converted to UTC. The exact comparison also shows that lastSeenAt and banReason are not passed
// on.
TEST(ServiceUserReading, ValuesAreConvertedAndTextsKeptUnchanged)
{
    auto user = read_service_user(quorvel_test::in_place(resource({ { "status", "BANNED" }, { "role", "sales-agent" } })));
    ASSERT_TRUE(user) << user.error().text;
    auto written = records::write(to_user_response(std::move(user.value())));
    EXPECT_EQ(written, Json::parse(R"({"id":"u-1","email":"ann@example.com","first_name":"Ann","last_name":"Lee",
        "full_name":"Ann Lee","status":"banned","role":"sales-agent","permissions":["license.read"],
        "metadata":{"tier":"gold"},"created":"2024-01-01T00:00:00.000Z","updated":"2024-01-02T10:00:00+02:00"})"));
}

TEST(ServiceUserReading, UnsetOptionalsAreNullAndEmptyOnesStayEmpty)
{
    auto absent = resource();
    // lastSeenAt has no counterpart in the checks below; it is erased to show that the resource
    // can still be read without it.
    for (char const* name : { "firstName", "permissions", "metadata", "lastSeenAt" })
        absent["attributes"].erase(name);
    auto r = to_user_response(read_service_user(quorvel_test::in_place(absent)).value());
    EXPECT_EQ(r.first_name, std::nullopt);
    EXPECT_EQ(r.permissions, std::nullopt);
    EXPECT_EQ(r.metadata, std::nullopt);

    auto null_name = to_user_response(read_service_user(quorvel_test::in_place(resource({ { "firstName", nullptr }, { "status", "INACTIVE" } }))).value());
    EXPECT_EQ(null_name.first_name, std::nullopt);
    EXPECT_EQ(null_name.status, "inactive");

    auto given = resource();
    given["attributes"]["permissions"] = Json::array();
    // Set directly, because merging an empty object through the patch would change nothing and
    // leave the tier member in place.
    given["attributes"]["metadata"] = Json::object();
    auto g = to_user_response(read_service_user(quorvel_test::in_place(given)).value());
    EXPECT_EQ(g.permissions, std::vector<std::string> {});
    ASSERT_TRUE(g.metadata);
    EXPECT_EQ(g.metadata->tree(), Json::object());
}

// Values no table knows come through as the service wrote them; faults of JSON kind still
// make the resource unreadable.
TEST(ServiceUserReading, UnknownValuesAreCarriedAndWrongKindsFail)
{
    struct Case {
        char const* label;
        Json patch;
        std::optional<std::pair<char const*, char const*>> status_and_role; // nullopt: unreadable
    };
    // A null in a patch removes the attribute, so the missing cases test absence. The lower-case
    // status "active" is not the service's spelling but is carried as it stands, and so looks like
    // a converted one. An attribute that is optional may be missing, yet a wrong kind still fails:
    // lastSeenAt as a number makes the resource unreadable even though the response has no such
    // member.
    Case cases[] = {
        { "role_in_capitals", { { "role", "ADMIN" } }, std::pair { "active", "ADMIN" } },
        { "new_role", { { "role", "observer" } }, std::pair { "active", "observer" } },
        { "status_lower_case", { { "status", "active" } }, std::pair { "active", "user" } },
        { "new_status", { { "status", "SUSPENDED" } }, std::pair { "SUSPENDED", "user" } },
        { "email_missing", { { "email", nullptr } }, std::nullopt },
        { "email_number", { { "email", 5 } }, std::nullopt },
        { "status_number", { { "status", 1 } }, std::nullopt },
        { "role_missing", { { "role", nullptr } }, std::nullopt },
        { "created_missing", { { "created", nullptr } }, std::nullopt },
        { "permissions_with_number", { { "permissions", { "a", 1 } } }, std::nullopt },
        { "metadata_list", { { "metadata", { 1, 2 } } }, std::nullopt },
        { "last_seen_number", { { "lastSeenAt", 5 } }, std::nullopt },
    };
    for (auto const& c : cases) {
        auto user = read_service_user(quorvel_test::in_place(resource(c.patch)));
        if (!c.status_and_role) {
            ASSERT_FALSE(user) << c.label;
            EXPECT_EQ(user.error().kind, api::ServiceErrorKind::Json) << c.label;
            // An unreadable resource has no value to convert, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(user) << c.label << ": " << user.error().text;
        auto r = to_user_response(std::move(user.value()));
        EXPECT_EQ(r.status, c.status_and_role->first) << c.label;
        EXPECT_EQ(r.role, c.status_and_role->second) << c.label;
    }
}

// Faults outside the individual attributes: a numeric id is not turned into text, and a missing id
// or attributes object is not filled in. A resource that is not an object at all is refused as
// well.
TEST(ServiceUserReading, ResourceShapeFaultsFail)
{
    auto no_id = resource();
    no_id.erase("id");
    auto numeric_id = resource();
    numeric_id["id"] = 7;
    auto attributes_as_text = resource();
    attributes_as_text["attributes"] = "a@b";
    auto no_attributes = resource();
    no_attributes.erase("attributes");
    for (auto const& r : { no_id, numeric_id, attributes_as_text, no_attributes, Json::array(), Json("x") })
        EXPECT_FALSE(read_service_user(quorvel_test::in_place(r))) << r.dump();
}

// The rendered text is compared exactly, so the order of types, the order of members and the blank
// line after each type all count; types appear in the order they were registered. The update
// members carry both a question mark and null, matching their three states, while an optional
// member of the other records is only marked as nullable. Renaming or moving a member in a record
// changes this text.
TEST(UserRecordTypes, DescribeMembersInOrderWithNullables)
{
    records::TypeRegistry r;
    records::typescript<UserResponse>(r);
    records::typescript<CreateUserRequestDto>(r);
    records::typescript<UpdateUserRequestDto>(r);
    records::typescript<ListUsersFiltersDto>(r);
    EXPECT_EQ(r.render(),
        "export type UserResponse = { id: string; email: string; first_name: string | null; last_name: string | null; "
        "full_name: string | null; status: string; role: string; permissions: string[] | null; "
        "metadata: { [key in string]: JsonValue } | null; created: string; updated: string }\n\n"
        "export type CreateUserRequestDto = { email: string; first_name: string | null; last_name: string | null; "
        "role: string | null; permissions: string[] | null; metadata: { [key in string]: JsonValue } | null }\n\n"
        "export type UpdateUserRequestDto = { email?: string | null; first_name?: string | null; last_name?: string | null; "
        "role?: string | null; metadata?: { [key in string]: JsonValue } | null }\n\n"
        "export type ListUsersFiltersDto = { limit: number | null; page_size: number | null; page_number: number | null; "
        "page_cursor: string | null; status: string | null; assigned: boolean | null; product: string | null; group: string | null; "
        "roles: string[] | null; metadata: { [key in string]: JsonValue } | null }\n\n");
}
