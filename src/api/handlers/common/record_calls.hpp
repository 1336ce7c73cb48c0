#pragma once
// The record procedures that most kinds share (list one page, read, create, change, delete and
// the "actions" calls), written once over a small descriptor of the kind: its collection path,
// its step texts and how an answer becomes the page's record. Every call of one procedure goes
// through one client, built from one configuration snapshot, so that a procedure that reads a
// record and then acts on it cannot reach two accounts when the active account changes in
// between.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/error.hpp"
#include "api/handlers/common/resource_reader.hpp"
#include "api/handlers/common/step.hpp"
#include "client/service_client.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

// The text each step's failure is answered under; a kind leaves out the steps it lacks.
struct StepTexts {
    std::string_view list {};   // "Failed to fetch products"
    std::string_view get {};    // "Failed to fetch product"
    std::string_view create {}; // "Failed to create product"
    std::string_view find {};   // "Failed to find product": the read before a change
    std::string_view update {}; // "Failed to update product"
    std::string_view remove {}; // "Failed to delete product"
};

// Each service record of a list answer turned into the page's record, in order.
template<class Service, class Convert>
auto converted(Result<std::vector<Service>, ServiceError> list, Convert convert)
    -> Result<std::vector<decltype(convert(std::declval<Service>()))>, ServiceError>
{
    std::vector<decltype(convert(std::declval<Service>()))> out;
    auto items = TRY(std::move(list));
    out.reserve(items.size());
    for (auto& item : items)
        out.push_back(convert(std::move(item)));
    return out;
}

// Kind: `static constexpr std::string_view collection`, `static constexpr StepTexts texts`,
// `using Response` (a record with an `id`) and either
//   `static Result<Response, ServiceError> read(nlohmann::json const& resource)` (one resource
//   of a document's "data"), or
//   `read_one(document)` and `read_list(document)` (whole answers, for kinds whose documents
//   are read by their own descriptor).
template<class Kind>
struct RecordCalls {
    using Response = typename Kind::Response;
    using Json = nlohmann::json;
    using Client = client::ServiceClient;

    static Result<std::vector<Response>, RpcError> list(client::QueryPairs query)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.list));
        return in_step(many(client.get(path(), std::move(query))), Kind::texts.list);
    }

    static Result<Response, RpcError> get(std::string id)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.get));
        return in_step(one(client.get(path(std::move(id)))), Kind::texts.get);
    }

    static Result<Response, RpcError> create(Json body)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.create));
        return in_step(one(client.post(path(), std::move(body))), Kind::texts.create);
    }

    // Read first, then change: the change goes to the id of the record read, and nothing
    // else of that record is used.
    static Result<Response, RpcError> update(std::string id, Json body)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.find));
        Response found = TRY(find(client, std::move(id)));
        return in_step(one(client.patch(path(std::move(found.id)), std::move(body))), Kind::texts.update);
    }

    // Read first, then delete the id read.
    static Result<records::Null, RpcError> remove(std::string id)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.find));
        Response found = TRY(find(client, std::move(id)));
        TRY(in_step(client.remove(path(std::move(found.id))), Kind::texts.remove));
        return records::Null {};
    }

    // One PATCH to the id given, without reading the record first.
    static Result<Response, RpcError> change(std::string id, Json body)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.update));
        return in_step(one(client.patch(path(std::move(id)), std::move(body))), Kind::texts.update);
    }

    // One DELETE of the id given, without reading the record first.
    static Result<records::Null, RpcError> remove_unread(std::string id)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.remove));
        TRY(in_step(client.remove(path(std::move(id))), Kind::texts.remove));
        return records::Null {};
    }

    // POST {collection}/{id}/actions/{action} to the id given.
    static Result<Response, RpcError> act(std::string id, std::string_view action, std::optional<Json> body, std::string_view text)
    {
        auto client = TRY(in_step(Client::current(), text));
        return in_step(one(client.post(action_path(std::move(id), action), std::move(body))), text);
    }

    // Read first, then POST {collection}/{id read}/actions/{action} without a body.
    static Result<Response, RpcError> act_on_found(std::string id, std::string_view action, std::string_view text)
    {
        auto client = TRY(in_step(Client::current(), Kind::texts.find));
        Response found = TRY(find(client, std::move(id)));
        return in_step(one(client.post(action_path(std::move(found.id), action))), text);
    }

private:
    static client::Path path() { return { std::string(Kind::collection) }; }
    static client::Path path(std::string id) { return { std::string(Kind::collection), std::move(id) }; }
    static client::Path action_path(std::string id, std::string_view action)
    {
        return { std::string(Kind::collection), std::move(id), "actions", std::string(action) };
    }

    // The record as the service has it now, or the failure under the find step's text.
    static Result<Response, RpcError> find(Client const& client, std::string id)
    {
        return in_step(one(client.get(path(std::move(id)))), Kind::texts.find);
    }

    static Result<Response, ServiceError> one(Result<Json, ServiceError> answer)
    {
        Json document = TRY(std::move(answer));
        if constexpr (requires { Kind::read_one(document); })
            return Kind::read_one(document);
        else
            return read_document_one(document, Kind::read);
    }

    static Result<std::vector<Response>, ServiceError> many(Result<Json, ServiceError> answer)
    {
        Json document = TRY(std::move(answer));
        if constexpr (requires { Kind::read_list(document); })
            return Kind::read_list(document);
        else
            return read_document_list(document, Kind::read);
    }
};

} // namespace quorvel_lib::api::handlers
