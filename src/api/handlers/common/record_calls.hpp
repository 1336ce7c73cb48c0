#pragma once
// The record procedures that most kinds share (list one page, read, create, change, delete and
// the "actions" calls), written once over a small descriptor of the kind: its collection path,
// its step texts and how an answer becomes the page's record. Every call of one procedure goes
// through one client, built from one configuration snapshot, so that a procedure that reads a
// record and then acts on it cannot reach two accounts when the active account changes in
// between.

#include <type_traits>
#include <optional>
#include <string>
#include <tuple>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/context.hpp"
#include "api/error.hpp"
#include "api/handlers/common/changes.hpp"
#include "api/handlers/common/converted.hpp"
#include "api/handlers/common/resource_reader.hpp"
#include "api/handlers/common/routes.hpp"
#include "api/handlers/common/step.hpp"
#include "api/router.hpp"
#include "client/service_client.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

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

// Kind: `static constexpr std::string_view collection`, `static constexpr KindNames names`,
// optionally `reads_delete_answer = false`,
// `using Response` (a record with an `id`), `to_response(record)` (the service's record as the
// page's) and either
//   `read_resource(resource)` (one resource of a document's "data" into the service's
//   record), or
//   `read_document(document)`, `read_list_document(document)` (whole answers into the
//   service's record, for kinds whose documents are read by their own descriptor).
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

    // POST {collection}, under the kind's create text or the one given (a licence "activates"
    // a machine).
    static Result<Response, RpcError> create(Json body, std::optional<std::string_view> text = std::nullopt)
    {
        std::string_view step = text ? *text : std::string_view(texts().create);
        auto client = TRY(in_step(Client::current(), step));
        return in_step(one(client.post(path(), std::move(body))), step);
    }

    // Read first, then change: the change goes to the id of the record read, and nothing
    // else of that record is used.
    static Result<Response, RpcError> update(std::string id, Json body)
    {
        auto client = TRY(in_step(Client::current(), texts().find));
        Response found = TRY(find(client, std::move(id)));
        return in_step(one(client.patch(path(std::move(found.id)), std::move(body))), texts().update);
    }

    // Read first, then delete the id read, under the kind's delete text or the one given
    // (machines are "deactivated").
    static Result<records::Null, RpcError> remove(std::string id, std::optional<std::string_view> text = std::nullopt)
    {
        auto client = TRY(in_step(Client::current(), texts().find));
        Response found = TRY(find(client, std::move(id)));
        TRY(in_step(client.remove(path(std::move(found.id)), delete_answer()), text ? *text : std::string_view(texts().remove)));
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
        TRY(in_step(client.remove(path(std::move(id)), delete_answer()), texts().remove));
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

    // "Failed to create product", "Failed to update product": what an input that cannot be
    // sent is refused under.
    static std::string const& create_text() { return texts().create; }
    static std::string const& update_text() { return texts().update; }

private:
    static StepTexts const& texts()
    {
        static StepTexts const texts = StepTexts::of(Kind::names);
        return texts;
    }

    // A kind whose successful DELETE answers with something of no use to the console says
    // `reads_delete_answer = false`; the body is then not read.
    static constexpr Client::DeleteAnswer delete_answer()
    {
        if constexpr (requires { Kind::reads_delete_answer; })
            return Kind::reads_delete_answer ? Client::DeleteAnswer::null : Client::DeleteAnswer::ignored;
        else
            return Client::DeleteAnswer::null;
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

    static Result<Response, ServiceError> one(Result<util::JsonDocument, ServiceError> answer)
    {
        util::JsonDocument parsed = TRY(std::move(answer));
        util::JsonView document = parsed.root();
        if constexpr (requires { Kind::read_document(document); })
            return Kind::to_response(TRY(Kind::read_document(document)));
        else
            return read_document_one(document, &RecordCalls::read);
    }

    static Result<std::vector<Response>, ServiceError> many(Result<util::JsonDocument, ServiceError> answer)
    {
        util::JsonDocument parsed = TRY(std::move(answer));
        util::JsonView document = parsed.root();
        if constexpr (requires { Kind::read_list_document(document); })
            return converted(Kind::read_list_document(document), Kind::to_response);
        else
            return read_document_list(document, &RecordCalls::read);
    }

    static Result<Response, ServiceError> read(util::JsonView const& resource) { return Kind::to_response(TRY(Kind::read_resource(resource))); }
};

// The usual five procedures (list, get, create, update, delete) of a kind whose descriptor also
// gives `ListInput`, `CreateInput`, `UpdateInput`, `list_query(ListInput const&)`,
// `create_body(CreateInput const&)` and `update_body(UpdateInput const&)` (or
// `update_body(id, UpdateInput const&)`). Update and delete read the record first and act on
// the id read, unless the descriptor says `reads_before_change = false`: then each is one call
// to the id given.
template<class Kind>
constexpr bool reads_before_change()
{
    if constexpr (requires { Kind::reads_before_change; })
        return Kind::reads_before_change;
    else
        return true;
}

template<class Kind>
Result<std::vector<typename Kind::Response>, RpcError> list_records(Context&, std::optional<typename Kind::ListInput> input)
{
    // No input is the empty filter: the kind's query may still ask for something (users ask
    // for every role).
    return RecordCalls<Kind>::list(Kind::list_query(input ? *input : typename Kind::ListInput {}));
}

template<class Kind>
Result<typename Kind::Response, RpcError> get_record(Context&, std::string id)
{
    return RecordCalls<Kind>::get(std::move(id));
}

// A kind's body builder gives the document, or (as a `Result<nlohmann::json>`) refuses an
// input the service would refuse, with the reason; that is answered as a bad request under the
// step's text, and nothing is sent.
inline Result<nlohmann::json, RpcError> body_for(nlohmann::json body, std::string_view) { return body; }
inline Result<nlohmann::json, RpcError> body_for(Result<nlohmann::json> body, std::string_view step)
{
    if (!body)
        return fail(RpcError::bad_request(std::string(step) + ": " + body.error().message()));
    return std::move(body).value();
}

template<class Kind>
Result<typename Kind::Response, RpcError> create_record(Context&, typename Kind::CreateInput input)
{
    return RecordCalls<Kind>::create(TRY(body_for(Kind::create_body(input), RecordCalls<Kind>::create_text())));
}

template<class Kind>
Result<typename Kind::Response, RpcError> update_record(Context&, std::tuple<std::string, typename Kind::UpdateInput> input)
{
    auto& [id, changes] = input;
    std::string const& step = RecordCalls<Kind>::update_text();
    TRY(refuse_uncleared(changes, step));
    nlohmann::json body;
    if constexpr (std::is_invocable_v<decltype(Kind::update_body), std::string const&, typename Kind::UpdateInput const&>)
        body = TRY(body_for(Kind::update_body(id, changes), step));
    else
        body = TRY(body_for(Kind::update_body(changes), step));
    TRY(refuse_empty(body, step));
    if constexpr (reads_before_change<Kind>())
        return RecordCalls<Kind>::update(std::move(id), std::move(body));
    else
        return RecordCalls<Kind>::change(std::move(id), std::move(body));
}

template<class Kind>
Result<records::Null, RpcError> delete_record(Context&, std::string id)
{
    if constexpr (reads_before_change<Kind>())
        return RecordCalls<Kind>::remove(std::move(id));
    else
        return RecordCalls<Kind>::remove_unread(std::move(id));
}

// The five as entries for `procedures_of`, for kinds that list them among their own.
template<class Kind>
inline constexpr auto list_entry = as_query("list", &list_records<Kind>);
template<class Kind>
inline constexpr auto get_entry = as_query("get", &get_record<Kind>);
template<class Kind>
inline constexpr auto create_entry = as_mutation("create", &create_record<Kind>);
template<class Kind>
inline constexpr auto update_entry = as_mutation("update", &update_record<Kind>);
template<class Kind>
inline constexpr auto delete_entry = as_mutation("delete", &delete_record<Kind>);

// The five in that order ("list_products", "get_product", "create_product", "update_product",
// "delete_product"), then the kind's own entries.
template<class Kind, class... Fn>
RouterFragment usual_procedures(ProcedureEntry<Fn> const&... own)
{
    return procedures_of(Kind::names, list_entry<Kind>, get_entry<Kind>, create_entry<Kind>, update_entry<Kind>, delete_entry<Kind>, own...);
}

} // namespace quorvel_lib::api::handlers
