#pragma once
// The record procedures that most kinds share (list one page, read, create, change, delete and
// the "actions" calls), written once over a small descriptor of the kind: its collection path,
// its step texts and how an answer becomes the page's record. Every call of one procedure goes
// through one client, built from one configuration snapshot, so that a procedure that reads a
// record and then acts on it cannot reach two accounts when the active account changes in
// between.

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/context.hpp"
#include "api/error.hpp"
#include "api/handlers/common/resource_reader.hpp"
#include "api/handlers/common/step.hpp"
#include "api/router.hpp"
#include "client/service_client.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

// What a kind is called in its step texts and procedure names: "webhook endpoint" and
// "webhook endpoints".
struct KindNames {
    std::string_view singular;
    std::string_view plural;
};

// The text each step's failure is answered under: "Failed to fetch products", "Failed to
// fetch product", "Failed to create product", "Failed to find product" (the read before a
// change), "Failed to update product", "Failed to delete product".
struct StepTexts {
    std::string list, get, create, find, update, remove;

    static StepTexts of(KindNames names)
    {
        auto text = [](std::string_view step, std::string_view name) { return "Failed to " + std::string(step) + " " + std::string(name); };
        return { text("fetch", names.plural), text("fetch", names.singular), text("create", names.singular),
            text("find", names.singular), text("update", names.singular), text("delete", names.singular) };
    }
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

// Kind: `static constexpr std::string_view collection`, `static constexpr KindNames names`,
// `using Response` (a record with an `id`) and either
//   `static Result<Response, ServiceError> read(nlohmann::json const& resource)` (one resource
//   of a document's "data"), or
//   `read_document(document)`, `read_list_document(document)` (whole answers into the
//   service's record, for kinds whose documents are read by their own descriptor) and
//   `to_response(record)`.
template<class Kind>
struct RecordCalls {
    using Response = typename Kind::Response;
    using Json = nlohmann::json;
    using Client = client::ServiceClient;

    static Result<std::vector<Response>, RpcError> list(client::QueryPairs query)
    {
        auto client = TRY(in_step(Client::current(), texts().list));
        return in_step(many(client.get(path(), std::move(query))), texts().list);
    }

    static Result<Response, RpcError> get(std::string id)
    {
        auto client = TRY(in_step(Client::current(), texts().get));
        return in_step(one(client.get(path(std::move(id)))), texts().get);
    }

    static Result<Response, RpcError> create(Json body)
    {
        auto client = TRY(in_step(Client::current(), texts().create));
        return in_step(one(client.post(path(), std::move(body))), texts().create);
    }

    // Read first, then change: the change goes to the id of the record read, and nothing
    // else of that record is used.
    static Result<Response, RpcError> update(std::string id, Json body)
    {
        auto client = TRY(in_step(Client::current(), texts().find));
        Response found = TRY(find(client, std::move(id)));
        return in_step(one(client.patch(path(std::move(found.id)), std::move(body))), texts().update);
    }

    // Read first, then delete the id read.
    static Result<records::Null, RpcError> remove(std::string id)
    {
        auto client = TRY(in_step(Client::current(), texts().find));
        Response found = TRY(find(client, std::move(id)));
        TRY(in_step(client.remove(path(std::move(found.id))), texts().remove));
        return records::Null {};
    }

    // One PATCH to the id given, without reading the record first.
    static Result<Response, RpcError> change(std::string id, Json body)
    {
        auto client = TRY(in_step(Client::current(), texts().update));
        return in_step(one(client.patch(path(std::move(id)), std::move(body))), texts().update);
    }

    // One DELETE of the id given, without reading the record first.
    static Result<records::Null, RpcError> remove_unread(std::string id)
    {
        auto client = TRY(in_step(Client::current(), texts().remove));
        TRY(in_step(client.remove(path(std::move(id))), texts().remove));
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
        auto client = TRY(in_step(Client::current(), texts().find));
        Response found = TRY(find(client, std::move(id)));
        return in_step(one(client.post(action_path(std::move(found.id), action))), text);
    }

private:
    static StepTexts const& texts()
    {
        static StepTexts const texts = StepTexts::of(Kind::names);
        return texts;
    }

    static client::Path path() { return { std::string(Kind::collection) }; }
    static client::Path path(std::string id) { return { std::string(Kind::collection), std::move(id) }; }
    static client::Path action_path(std::string id, std::string_view action)
    {
        return { std::string(Kind::collection), std::move(id), "actions", std::string(action) };
    }

    // The record as the service has it now, or the failure under the find step's text.
    static Result<Response, RpcError> find(Client const& client, std::string id)
    {
        return in_step(one(client.get(path(std::move(id)))), texts().find);
    }

    static Result<Response, ServiceError> one(Result<Json, ServiceError> answer)
    {
        Json document = TRY(std::move(answer));
        if constexpr (requires { Kind::read_document(document); })
            return Kind::to_response(TRY(Kind::read_document(document)));
        else
            return read_document_one(document, Kind::read);
    }

    static Result<std::vector<Response>, ServiceError> many(Result<Json, ServiceError> answer)
    {
        Json document = TRY(std::move(answer));
        if constexpr (requires { Kind::read_list_document(document); })
            return converted(Kind::read_list_document(document), Kind::to_response);
        else
            return read_document_list(document, Kind::read);
    }
};

// The usual five procedures (list, get, create, read-then-update, read-then-delete) of a kind
// whose descriptor also gives `ListInput`, `CreateInput`, `UpdateInput`,
// `list_query(ListInput const&)`, `create_body(CreateInput const&)` and
// `update_body(UpdateInput const&)`.
template<class Kind>
struct RecordProcedures {
    using Calls = RecordCalls<Kind>;
    using Response = typename Kind::Response;

    static Result<std::vector<Response>, RpcError> list(Context&, std::optional<typename Kind::ListInput> input)
    {
        return Calls::list(input ? Kind::list_query(*input) : client::QueryPairs {});
    }

    static Result<Response, RpcError> get(Context&, std::string id) { return Calls::get(std::move(id)); }

    static Result<Response, RpcError> create(Context&, typename Kind::CreateInput input) { return Calls::create(Kind::create_body(input)); }

    static Result<Response, RpcError> update(Context&, std::tuple<std::string, typename Kind::UpdateInput> input)
    {
        auto& [id, changes] = input;
        auto body = Kind::update_body(changes);
        return Calls::update(std::move(id), std::move(body));
    }

    static Result<records::Null, RpcError> remove(Context&, std::string id) { return Calls::remove(std::move(id)); }

    // The five, registered in that order as "list_products", "get_product", "create_product",
    // "update_product" and "delete_product".
    static RouterFragment routes()
    {
        auto name = [](std::string_view verb, std::string_view kind) {
            std::string out = std::string(verb) + "_" + std::string(kind);
            std::replace(out.begin(), out.end(), ' ', '_');
            return out;
        };
        RouterFragment f;
        f.query(name("list", Kind::names.plural), &list)
            .query(name("get", Kind::names.singular), &get)
            .mutation(name("create", Kind::names.singular), &create)
            .mutation(name("update", Kind::names.singular), &update)
            .mutation(name("delete", Kind::names.singular), &remove);
        return f;
    }
};

} // namespace quorvel_lib::api::handlers
