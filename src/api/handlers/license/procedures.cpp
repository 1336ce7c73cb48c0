/*
 * Answers the page's licence calls by turning each into one request to the service and its result
 * into the page's form. Each procedure takes its own client from the configuration current at that
 * moment, so a changed configuration holds from the next call on and no state is kept between
 * calls. Failures return early through TRY, with the procedure's context text marking the step
 * that failed. Create and update check their input before they take a client, so a refused request
 * never reaches the service.
 */
#include "api/handlers/license/procedures.hpp"

#include "api/handlers/common/record_calls.hpp"
#include "api/handlers/license/documents.hpp"
#include "api/handlers/license/machines.hpp"
#include "api/handlers/license/rest_client.hpp"
#include "records/datetime.hpp"
#include "util/log.hpp"

namespace quorvel_lib::api::handlers::license {

using keygen_admin::LicenseClient;
using records::Null;

namespace {

constexpr std::string_view log_target = "quorvel_lib::api::handlers::license";

// One client on the configuration current now, or the failure under the step's text.
Result<LicenseClient, RpcError> client_for(std::string_view context) { return in_step(LicenseClient::current(), context); }

// TRY leaves on a failed result, so the conversion only ever sees a record the service returned.
Result<LicenseResponse, RpcError> one(Result<LicenseRecord, ServiceError>&& result, std::string_view context)
{
    return LicenseResponse::from(TRY(in_step(std::move(result), context)));
}

Result<Null, RpcError> done(Result<void, ServiceError>&& result, std::string_view context)
{
    TRY(in_step(std::move(result), context));
    return Null {};
}

// The procedures that make one call with the id they are given, on a client taken now.
Result<LicenseResponse, RpcError> with_id(Result<LicenseRecord, ServiceError> (LicenseClient::*call)(std::string const&) const,
    std::string const& id, std::string_view context)
{
    auto client = TRY(client_for(context));
    return one((client.*call)(id), context);
}

// Overload resolution goes by the return type of the member pointer: delete and revoke, which
// yield no record, land here and answer Null, while get, suspend, reinstate and renew take the
// overload above.
Result<Null, RpcError> with_id(Result<void, ServiceError> (LicenseClient::*call)(std::string const&) const, std::string const& id,
    std::string_view context)
{
    auto client = TRY(client_for(context));
    return done((client.*call)(id), context);
}

Result<std::vector<LicenseResponse>, RpcError> list_licenses(Context&, std::optional<LicenseListOptions> options)
{
    constexpr std::string_view context = "Failed to fetch licenses";
    auto client = TRY(client_for(context));
    // The records are converted inside the result first, so in_step handles the list call's
    // failure and the page's form in one place.
    return in_step(converted(client.list_licenses(options), &LicenseResponse::from), context);
}

Result<LicenseResponse, RpcError> get_license(Context&, std::string id)
{
    return with_id(&LicenseClient::get_license, id, "Failed to fetch license");
}

Result<LicenseResponse, RpcError> create_license(Context&, CreateLicenseRequestDto input)
{
    constexpr std::string_view context = "Failed to create license";
    auto request = TRY(to_license_create_request(std::move(input)));
    return one(TRY(client_for(context)).create_license(request.document()), context);
}

Result<LicenseResponse, RpcError> update_license(Context&, std::tuple<std::string, UpdateLicenseRequestDto> input)
{
    constexpr std::string_view context = "Failed to update license";
    auto& [id, dto] = input;
    // Has to run before the dto is moved from below. A null for "protected" or "suspended" is
    // refused here, as neither is among the Clearable members, whereas a null "max_users" passes
    // and goes out as a null maxUsers.
    TRY(refuse_uncleared(dto, context));
    auto request = TRY(to_license_update_request(std::move(dto)));
    auto document = request.document();
    // Checked on the built document, since that holds just the members given; an edit that changes
    // nothing ends here.
    TRY(refuse_empty(document, context));
    // Logs describe() and not the document, which keeps the members' values, such as metadata, out
    // of the log.
    log::debug(log_target, "Updating license {} with request: {}", id, request.describe());
    return one(TRY(client_for(context)).update_license(id, std::move(document)), context);
}

Result<Null, RpcError> delete_license(Context&, std::string id)
{
    return with_id(&LicenseClient::delete_license, id, "Failed to delete license");
}

Result<LicenseResponse, RpcError> suspend_license(Context&, std::string id)
{
    return with_id(&LicenseClient::suspend_license, id, "Failed to suspend license");
}

Result<LicenseResponse, RpcError> reinstate_license(Context&, std::string id)
{
    return with_id(&LicenseClient::reinstate_license, id, "Failed to reinstate license");
}

Result<LicenseResponse, RpcError> renew_license(Context&, std::string id)
{
    return with_id(&LicenseClient::renew_license, id, "Failed to renew license");
}

Result<Null, RpcError> revoke_license(Context&, std::string id)
{
    return with_id(&LicenseClient::revoke_license, id, "Failed to revoke license");
}

}

RouterFragment create_routes()
{
    RouterFragment f;
    add_procedures(f, { "license", "licenses" }, as_query("list", &list_licenses), as_query("get", &get_license),
        as_mutation("create", &create_license), as_mutation("update", &update_license), as_mutation("delete", &delete_license),
        as_mutation("suspend", &suspend_license), as_mutation("reinstate", &reinstate_license), as_mutation("renew", &renew_license),
        as_mutation("revoke", &revoke_license));
    // Appends to the same fragment, so the machine procedures follow the licence ones.
    add_machine_routes(f);
    return f;
}

} // namespace quorvel_lib::api::handlers::license
