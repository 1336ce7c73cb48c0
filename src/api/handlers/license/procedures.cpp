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

Result<LicenseResponse, RpcError> one(Result<LicenseRecord, ServiceError>&& result, std::string_view context)
{
    return LicenseResponse::from(TRY(in_step(std::move(result), context)));
}

Result<Null, RpcError> done(Result<void, ServiceError>&& result, std::string_view context)
{
    TRY(in_step(std::move(result), context));
    return Null {};
}

Result<std::vector<LicenseResponse>, RpcError> list_licenses(Context&, std::optional<LicenseListOptions> options)
{
    constexpr std::string_view context = "Failed to fetch licenses";
    auto client = TRY(client_for(context));
    return in_step(converted(client.list_licenses(options), &LicenseResponse::from), context);
}

Result<LicenseResponse, RpcError> get_license(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to fetch license";
    return one(TRY(client_for(context)).get_license(id), context);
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
    ServiceLicenseUpdateRequest request;
    if (dto.expiry) {
        auto expiry = records::parse_rfc3339(*dto.expiry);
        if (!expiry)
            return fail(RpcError::bad_request("Invalid expiry date format. Use RFC3339 format (e.g., '2025-12-31T23:59:59Z')"));
        request.expiry = *expiry;
    }
    request.name = std::move(dto.name);
    request.max_machines = dto.max_machines;
    request.max_processes = dto.max_processes;
    request.max_users = dto.max_users;
    request.max_cores = dto.max_cores;
    request.max_uses = dto.max_uses;
    request.is_protected = dto.is_protected;
    request.suspended = dto.suspended;
    request.permissions = std::move(dto.permissions);
    request.metadata = std::move(dto.metadata);
    log::debug(log_target, "Updating license {} with request: {}", id, request.describe());
    return one(TRY(client_for(context)).update_license(id, request.document()), context);
}

Result<Null, RpcError> delete_license(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to delete license";
    return done(TRY(client_for(context)).delete_license(id), context);
}

Result<LicenseResponse, RpcError> suspend_license(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to suspend license";
    return one(TRY(client_for(context)).suspend_license(id), context);
}

Result<LicenseResponse, RpcError> reinstate_license(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to reinstate license";
    return one(TRY(client_for(context)).reinstate_license(id), context);
}

Result<LicenseResponse, RpcError> renew_license(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to renew license";
    return one(TRY(client_for(context)).renew_license(id), context);
}

Result<Null, RpcError> revoke_license(Context&, std::string id)
{
    constexpr std::string_view context = "Failed to revoke license";
    return done(TRY(client_for(context)).revoke_license(id), context);
}

}

LicenseResponse LicenseResponse::from(LicenseRecord&& r)
{
    return LicenseResponse {
        std::move(r.id),
        std::move(r.key),
        std::move(r.name),
        r.expiry ? std::optional<std::string>(records::format_rfc3339(*r.expiry)) : std::nullopt,
        std::move(r.status),
        r.uses,
        r.max_machines,
        r.max_cores,
        r.max_uses,
        r.max_processes,
        r.max_users,
        r.is_protected,
        r.suspended,
        std::move(r.permissions),
        std::move(r.policy),
        std::move(r.metadata),
        std::move(r.account_id),
        std::move(r.product_id),
        std::move(r.group_id),
        std::move(r.owner_id),
    };
}

RouterFragment create_routes()
{
    RouterFragment f;
    f.query("list_licenses", &list_licenses);
    f.query("get_license", &get_license);
    f.mutation("create_license", &create_license);
    f.mutation("update_license", &update_license);
    f.mutation("delete_license", &delete_license);
    f.mutation("suspend_license", &suspend_license);
    f.mutation("reinstate_license", &reinstate_license);
    f.mutation("renew_license", &renew_license);
    f.mutation("revoke_license", &revoke_license);
    add_machine_routes(f);
    return f;
}

} // namespace quorvel_lib::api::handlers::license
