#pragma once
// The five record procedures that products and policies share (list one page, read, create,
// read-then-update, read-then-delete), written once over a small descriptor of the kind:
// its collection path, its step texts and how one resource becomes the page's record.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "api/handlers/product_resource_reader.hpp"
#include "client/service_client.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

struct StepTexts {
    std::string_view list;   // "Failed to fetch products"
    std::string_view get;    // "Failed to fetch product"
    std::string_view create; // "Failed to create product"
    std::string_view find;   // "Failed to find product"
    std::string_view update; // "Failed to update product"
    std::string_view remove; // "Failed to delete product"
};

// A failed service step becomes the page's error, named after the step.
template<class T>
Result<T, RpcError> in_step(Result<T, ServiceError> result, std::string_view context)
{
    if (!result)
        return fail(to_rpc_error(result.error(), context));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(result).value();
}

// Kind: `static constexpr std::string_view collection`, `static constexpr StepTexts texts`,
// `using Response` (a record with an `id`) and
// `static Result<Response, ServiceError> read(nlohmann::json const& resource)`.
template<class Kind>
struct RecordCalls {
    using Response = typename Kind::Response;
    using Json = nlohmann::json;

    static Result<std::vector<Response>, RpcError> list(client::QueryPairs query)
    {
        auto client = TRY(in_step(client::ServiceClient::current(), Kind::texts.list));
        return in_step(many(client.get(path(), std::move(query))), Kind::texts.list);
    }

    static Result<Response, RpcError> get(std::string id)
    {
        auto client = TRY(in_step(client::ServiceClient::current(), Kind::texts.get));
        return in_step(one(client.get(path(std::move(id)))), Kind::texts.get);
    }

    static Result<Response, RpcError> create(Json body)
    {
        auto client = TRY(in_step(client::ServiceClient::current(), Kind::texts.create));
        return in_step(one(client.post(path(), std::move(body))), Kind::texts.create);
    }

    // The change goes to the id of the record read, and nothing else of that record is used.
    // Both calls share one configuration snapshot, so an account switch in between cannot
    // send the change to another account.
    static Result<Response, RpcError> update(std::string id, Json body)
    {
        auto client = TRY(in_step(client::ServiceClient::current(), Kind::texts.find));
        Response found = TRY(in_step(one(client.get(path(std::move(id)))), Kind::texts.find));
        return in_step(one(client.patch(path(std::move(found.id)), std::move(body))), Kind::texts.update);
    }

    static Result<records::Null, RpcError> remove(std::string id)
    {
        auto client = TRY(in_step(client::ServiceClient::current(), Kind::texts.find));
        Response found = TRY(in_step(one(client.get(path(std::move(id)))), Kind::texts.find));
        TRY(in_step(client.remove(path(std::move(found.id))), Kind::texts.remove));
        return records::Null {};
    }

private:
    static client::Path path() { return { std::string(Kind::collection) }; }
    static client::Path path(std::string id) { return { std::string(Kind::collection), std::move(id) }; }

    static Result<Response, ServiceError> one(Result<Json, ServiceError> answer)
    {
        Json document = TRY(std::move(answer));
        return read_document_one(document, Kind::read);
    }

    static Result<std::vector<Response>, ServiceError> many(Result<Json, ServiceError> answer)
    {
        Json document = TRY(std::move(answer));
        return read_document_list(document, Kind::read);
    }
};

} // namespace quorvel_lib::api::handlers
