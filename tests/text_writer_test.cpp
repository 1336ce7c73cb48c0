#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "api/handlers/license/records.hpp"
#include "api/handlers/machine/records.hpp"
#include "api/handlers/policy/records.hpp"
#include "api/handlers/product/records.hpp"
#include "api/handlers/service_info.hpp"
#include "api/handlers/settings.hpp"
#include "api/handlers/user/records.hpp"
#include "api/handlers/webhook_endpoint/records.hpp"
#include "api/handlers/webhook_event/records.hpp"
#include "api/routes.hpp"
#include "records/text_writer.hpp"
#include "services/account_config.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api::handlers;
using records::Json;
using records::JsonObject;

namespace {

// Quotes, backslashes, every kind of control character, DEL, a slash and non-ASCII text of
// two, three and four bytes per character.
std::string const awkward = std::string("q\"b\\s/ \b\f\n\r\t \x01\x1f\x7f", 17) + std::string(1, '\0') + " é 中 😀 ü";

JsonObject nested_metadata()
{
    return JsonObject { Json::parse(R"({"zeta":1,"alpha":{"b":[1,-2.5,null,true,"x\"y\\z\u0001"],"a":{"deep":[[[]]]}},
        "ümlaut":"ß","":"","big":18446744073709551615,"neg":-9223372036854775808,"float":1e300,"tiny":5e-324,
        "frac":0.1,"Upper":"before lower case"})") };
}

license::LicenseResponse full_license()
{
    license::LicenseResponse r;
    r.id = "3f1c2a9e-0000-4000-8000-000000000001";
    r.key = "KEY-" + awkward;
    r.name = awkward;
    r.expiry = "2026-03-01T12:00:00.500+00:00";
    r.status = "ACTIVE";
    r.uses = std::numeric_limits<std::int32_t>::min();
    r.max_machines = std::numeric_limits<std::int32_t>::max();
    r.max_cores = 0;
    r.max_uses = -1;
    r.max_processes = 16;
    r.max_users = 3;
    r.is_protected = true;
    r.suspended = false;
    r.permissions = std::vector<std::string> { "license.read", awkward };
    r.policy = "pol";
    r.metadata = nested_metadata();
    r.account_id = "acct";
    r.product_id = "prod";
    r.group_id = "grp";
    r.owner_id = "user-1";
    return r;
}

license::LicenseResponse bare_license()
{
    license::LicenseResponse r;
    r.id = "";
    r.permissions = std::vector<std::string> {};
    r.metadata = JsonObject {};
    return r;
}

machine::MachineResponse full_machine()
{
    machine::MachineResponse r;
    r.id = "m-1";
    r.fingerprint = awkward;
    r.name = "Build box";
    r.platform = "Linux";
    r.hostname = "build.local";
    r.ip = "192.0.2.1";
    r.cores = 64;
    r.metadata = nested_metadata();
    r.require_heartbeat = true;
    r.heartbeat_status = "ALIVE";
    r.heartbeat_duration = 600;
    r.created = { 1714557600, 0 };
    r.updated = { 1714557600, 123456789 };
    return r;
}

machine::MachineResponse bare_machine()
{
    machine::MachineResponse r;
    r.id = "m-2";
    r.fingerprint = "fp";
    r.heartbeat_status = "NOT_STARTED";
    r.updated = { 253402300799, 500000000 };
    return r;
}

product::ProductResponse full_product()
{
    product::ProductResponse r;
    r.id = "prod-a";
    r.name = awkward;
    r.code = "app";
    r.distribution_strategy = "licensed";
    r.url = "https://example.test/a?b=c&d=\"e\"";
    r.platforms = std::vector<std::string> { "macos", "Windows" };
    r.permissions = std::vector<std::string> { "product.read" };
    r.metadata = nested_metadata();
    r.created = "2024-05-01T10:00:00.000Z";
    r.updated = "2024-05-02T10:00:00.5+02:00";
    return r;
}

product::ProductResponse bare_product()
{
    product::ProductResponse r;
    r.id = "prod-b";
    r.name = "";
    return r;
}

policy::PolicyResponse full_policy()
{
    policy::PolicyResponse r;
    r.id = "pol-a";
    r.name = awkward;
    r.duration = policy::WideInteger { std::numeric_limits<std::int64_t>::min() };
    r.strict = true;
    r.floating = true;
    r.require_heartbeat = true;
    r.heartbeat_duration = policy::WideInteger { 2147483648LL };
    r.heartbeat_cull_strategy = "DeactivateDead";
    r.heartbeat_resurrection_strategy = "NoRevive";
    r.heartbeat_basis = "FromCreation";
    r.machine_uniqueness_strategy = "UniquePerLicense";
    r.component_uniqueness_strategy = "UniquePerMachine";
    r.machine_matching_strategy = "MATCH_SOMEHOW";
    r.component_matching_strategy = "MatchAny";
    r.expiration_strategy = "RestrictAccess";
    r.expiration_basis = "FromCreation";
    r.renewal_basis = "FromExpiry";
    r.authentication_strategy = "Token";
    r.machine_leasing_strategy = "PerLicense";
    r.process_leasing_strategy = "PerMachine";
    r.overage_strategy = "Allow125xOverage";
    r.transfer_strategy = "ResetExpiry";
    r.max_machines = 5;
    r.max_processes = 6;
    r.max_cores = 7;
    r.max_uses = 8;
    r.encrypted = true;
    r.protected_ = true;
    r.require_check_in = true;
    r.check_in_interval = "day";
    r.check_in_interval_count = 2;
    r.use_pool = true;
    r.max_licenses = 9;
    r.max_users = 10;
    r.metadata = nested_metadata();
    r.created = "2024-05-01T10:00:00.000Z";
    r.updated = "2024-05-01T10:00:00.000001Z";
    r.product_id = "prod-a";
    return r;
}

policy::PolicyResponse bare_policy()
{
    policy::PolicyResponse r;
    r.id = "pol-b";
    r.duration = policy::WideInteger { std::numeric_limits<std::int64_t>::max() };
    return r;
}

user::UserResponse full_user()
{
    user::UserResponse r;
    r.id = "u-1";
    r.email = "ada@example.test";
    r.first_name = "Ada";
    r.last_name = awkward;
    r.full_name = "Ada " + awkward;
    r.status = "ACTIVE";
    r.role = "admin";
    r.permissions = std::vector<std::string> { "user.read", "user.update" };
    r.metadata = nested_metadata();
    r.created = "2024-05-01T10:00:00.000Z";
    r.updated = "2024-05-01T10:00:00.000Z";
    return r;
}

user::UserResponse bare_user()
{
    user::UserResponse r;
    r.id = "u-2";
    r.email = "b@example.test";
    r.status = "BANNED";
    r.role = "user";
    return r;
}

webhook_endpoint::WebhookEndpointResponse full_endpoint()
{
    webhook_endpoint::WebhookEndpointResponse r;
    r.id = "we-1";
    r.url = "https://hooks.example.test/in?x=\"1\"";
    r.subscriptions = { "*", "license.created", awkward };
    r.signature_algorithm = "ed25519";
    r.created = "2024-05-01T10:00:00.000Z";
    r.updated = "2024-05-01T10:00:00.000Z";
    r.account_id = "acct";
    r.environment_id = "env";
    return r;
}

webhook_endpoint::WebhookEndpointResponse bare_endpoint()
{
    webhook_endpoint::WebhookEndpointResponse r;
    r.id = "we-2";
    r.signature_algorithm = "sha256";
    return r;
}

webhook_event::WebhookEventResponse full_event()
{
    webhook_event::WebhookEventResponse r;
    r.id = "ev-1";
    r.endpoint = "https://hooks.example.test/in";
    r.payload = Json::parse(R"({"data":{"id":"x","attributes":{"name":"\u00e9\n","n":[1,2,3]}},"meta":null})");
    r.event = "license.created";
    r.status = "DELIVERED";
    r.last_response_code = 200;
    r.last_response_body = awkward;
    r.created = "2024-05-01T10:00:00.000Z";
    r.updated = "2024-05-01T10:00:00.000Z";
    r.account_id = "acct";
    return r;
}

webhook_event::WebhookEventResponse bare_event()
{
    webhook_event::WebhookEventResponse r;
    r.id = "ev-2";
    r.payload = "a payload that is a bare string \"quoted\"";
    r.event = "license.deleted";
    r.status = "FAILED";
    return r;
}

services::AccountConfig account(bool active, std::optional<std::string> kind, std::vector<std::string> permissions)
{
    services::AccountConfig a;
    a.id = "7d2b2f0e-0000-4000-8000-000000000001";
    a.name = awkward;
    a.account_id = "acct";
    a.token = "admin-tok";
    a.domain = active ? "" : "https://keygen.example.test";
    a.token_kind = std::move(kind);
    a.permissions = std::move(permissions);
    a.is_active = active;
    return a;
}

service_info::ServiceInfoDto service_info_with_headers()
{
    service_info::ServiceInfoDto d;
    d.timestamp = "2024-05-01T10:00:00.000Z";
    d.api_version = "1.8";
    d.message = awkward;
    d.headers.entries = { { "keygen-version", "1.8" }, { "x-\"odd\"\\name", "v\n" }, { "ümlaut", "ß" }, { "A", "upper" }, { "", "" } };
    return d;
}

// Checks each value's text against the tree's and remembers the type's TypeScript name, so that
// the router's result types can be checked against what was covered.
struct Coverage {
    records::TypeRegistry registry;
    std::set<std::string> result_types;

    template<class T>
    void check(std::vector<T> const& values)
    {
        result_types.insert(records::typescript<T>(registry));
        for (size_t i = 0; i < values.size(); ++i) {
            std::string text;
            EXPECT_TRUE(records::write_text(values[i], text)) << records::typescript<T>(registry) << " #" << i;
            EXPECT_EQ(text, records::write(values[i]).dump()) << records::typescript<T>(registry) << " #" << i;
        }
    }
};

}

TEST(TextWriter, EveryProcedureResultIsWrittenAsTheTreeWritesIt)
{
    Coverage c;
    c.check<records::Null>({ {} });
    c.check<bool>({ true, false });
    c.check<license::LicenseResponse>({ full_license(), bare_license(), license::LicenseResponse {} });
    c.check<std::vector<license::LicenseResponse>>({ {}, { full_license(), bare_license() } });
    c.check<machine::MachineResponse>({ full_machine(), bare_machine() });
    c.check<std::vector<machine::MachineResponse>>({ {}, { full_machine(), bare_machine() } });
    c.check<product::ProductResponse>({ full_product(), bare_product() });
    c.check<std::vector<product::ProductResponse>>({ {}, { full_product(), bare_product() } });
    c.check<policy::PolicyResponse>({ full_policy(), bare_policy() });
    c.check<std::vector<policy::PolicyResponse>>({ {}, { full_policy(), bare_policy() } });
    c.check<user::UserResponse>({ full_user(), bare_user() });
    c.check<std::vector<user::UserResponse>>({ {}, { full_user(), bare_user() } });
    c.check<webhook_endpoint::WebhookEndpointResponse>({ full_endpoint(), bare_endpoint() });
    c.check<std::vector<webhook_endpoint::WebhookEndpointResponse>>({ {}, { full_endpoint(), bare_endpoint() } });
    c.check<webhook_event::WebhookEventResponse>({ full_event(), bare_event() });
    c.check<std::vector<webhook_event::WebhookEventResponse>>({ {}, { full_event(), bare_event() } });
    c.check<std::vector<services::AccountConfig>>({ {}, { account(true, "admin", { "*" }), account(false, std::nullopt, {}) } });
    c.check<std::optional<services::AccountConfig>>({ std::nullopt, account(true, std::nullopt, { "a", "b" }) });
    c.check<settings::SettingsResponse>({ { true, "Account added" }, { false, awkward } });
    c.check<service_info::ServiceInfoDto>({ service_info_with_headers(), service_info::ServiceInfoDto {} });

    auto router = api::create_rpc_router();
    ASSERT_GT(router.size(), 0u);
    for (auto const& [key, procedure] : router.all()) {
        auto result_type = procedure->describe(c.registry).second;
        EXPECT_TRUE(c.result_types.contains(result_type)) << key << " answers " << result_type << ", which no case here writes";
    }
}

// The kinds that only requests carry today, and the bare value kinds, written the same way.
TEST(TextWriter, OtherValueKindsAreWrittenAsTheTreeWritesThem)
{
    Coverage c;
    policy::UpdatePolicyRequestDto update;
    update.name = records::Tri<std::string>::of(awkward);
    update.strict = records::Tri<bool>::null();
    update.duration = records::Tri<std::int32_t>::null();
    update.max_machines = records::Tri<std::int32_t>::of(-5);
    update.max_users = records::Tri<std::int32_t>::of(0);
    update.metadata = records::Tri<records::JsonObject>::of(nested_metadata());
    c.check<policy::UpdatePolicyRequestDto>({ update, policy::UpdatePolicyRequestDto {} });
    c.check<std::tuple<std::string, policy::UpdatePolicyRequestDto>>({ { "pol \"a\"", update }, { "", {} } });
    c.check<std::tuple<>>({ {} });
    c.check<records::Tri<std::string>>({ records::Tri<std::string>::absent(), records::Tri<std::string>::null(), records::Tri<std::string>::of(awkward) });
    c.check<settings::AccountIdRequest>({ { { { "account_id", "a" }, { "zz", awkward }, { "", "" } } }, {} });
    c.check<std::map<std::string, std::int64_t>>({ { { "b", 1 }, { "a", -2 }, { "é", 3 } }, {} });
    c.check<records::DateTime>({ { 0, 0 }, { 1714557600, 1000 }, { -62135596800, 999999999 } });
    c.check<std::string>({ "", awkward, std::string(3, '\0'), "\xf4\x8f\xbf\xbf", "\xef\xbf\xbf" });
    c.check<std::int8_t>({ -128, 127 });
    c.check<std::uint8_t>({ 0, 255 });
    c.check<std::int64_t>({ std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max() });
    c.check<std::uint64_t>({ 0, std::numeric_limits<std::uint64_t>::max() });
    c.check<double>({ 0.0, -0.0, 0.1, 1e21, 1e-7, 123456789.125, 5e-324, std::nan(""), std::numeric_limits<double>::infinity() });
    c.check<Json>({ Json(), Json::array(), Json::object(), nested_metadata().tree(), Json("\u2028") });
    c.check<JsonObject>({ JsonObject {}, nested_metadata() });
}

// Every one- and two-byte string, and every three- and four-byte string around the edges of the
// well-formed ranges: the text writer refuses exactly what the tree's writer refuses, and
// writes everything else as it does.
TEST(TextWriter, RefusesExactlyTheStringsTheTreeRefuses)
{
    int failures = 0;
    auto compare = [&](std::string const& s) {
        std::string text;
        bool written = records::write_text(s, text);
        std::string tree;
        bool dumped = true;
        try {
            tree = Json(s).dump();
        } catch (nlohmann::json::exception const&) {
            dumped = false;
        }
        if (written != dumped || (written && text != tree)) {
            std::string bytes;
            for (unsigned char b : s)
                bytes += fmt::format(" {:02x}", b);
            ADD_FAILURE() << "bytes" << bytes << (written ? " written" : " refused") << " by the text writer";
            ++failures;
        }
    };
    std::vector<unsigned char> const edges = { 0x00, 0x1f, 0x22, 0x41, 0x5c, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xff };
    for (int a = 0; a < 256 && failures < 5; ++a) {
        compare(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b)
            compare({ char(a), char(b) });
        if (a < 0xe0)
            continue;
        for (auto b : edges) {
            for (auto c : edges) {
                compare({ char(a), char(b), char(c) });
                compare({ char(a), char(b), char(c), char(0xbf) });
                compare({ char(a), char(b), char(c), char(0x41) });
                compare({ 'x', char(a), char(b), char(c), char(0x80), 'y' });
            }
        }
    }
}

TEST(TextWriter, InvalidUtf8AnywhereInAnAnswerFailsTheWholeText)
{
    auto broken_name = full_license();
    broken_name.name = "ok \xc3";
    auto broken_permission = full_license();
    broken_permission.permissions->push_back("\xed\xa0\x80");
    // Metadata is held as text that was checked when it was read, so it cannot be broken.
    auto broken_list = full_license();
    broken_list.permissions->push_back("\xff");
    auto broken_payload = full_event();
    broken_payload.payload["data"] = "\xc0\xaf";
    service_info::ServiceInfoDto broken_header_name;
    broken_header_name.headers.entries["\xfe"] = "v";

    std::string text;
    EXPECT_FALSE(records::write_text(broken_name, text));
    EXPECT_FALSE(records::write_text(broken_permission, text));
    EXPECT_FALSE(records::write_text(std::vector { full_license(), broken_list }, text));
    EXPECT_FALSE(records::write_text(broken_payload, text));
    EXPECT_FALSE(records::write_text(broken_header_name, text));
    EXPECT_FALSE(records::write_text(std::optional<std::string>("\x80"), text));
}
