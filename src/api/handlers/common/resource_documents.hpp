#pragma once
// Reading a kind's service documents through its resource descriptor: one resource, a
// {"data": resource} answer or a {"data": [resources]} answer, each resource turned into the
// service's record by the kind's `convert`. What cannot be read is the service's Json failure
// with the reader's message.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "api/handlers/common/converted.hpp"
#include "client/jsonapi.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers {

template<class Descriptor, auto convert>
struct ResourceDocuments {
    using Documents = client::jsonapi::Kind<Descriptor>;
    using Record = decltype(convert(std::declval<client::jsonapi::Resource<Descriptor>>()));

    static Result<Record, ServiceError> resource(util::JsonView const& value) { return one(Documents::read_resource(value)); }

    static Result<Record, ServiceError> single(util::JsonView const& document) { return one(Documents::read_single(document)); }

    static Result<std::vector<Record>, ServiceError> list(util::JsonView const& document)
    {
        auto list = Documents::read_list(document);
        if (!list)
            return fail(unreadable(std::move(list).error()));
        return converted(std::move(list).value(), convert);
    }

private:
    static ServiceError unreadable(std::string message) { return ServiceError::with_text(ServiceErrorKind::Json, std::move(message)); }

    static Result<Record, ServiceError> one(Result<client::jsonapi::Resource<Descriptor>, client::jsonapi::Message> data)
    {
        if (!data)
            return fail(unreadable(std::move(data).error()));
        return convert(std::move(data.value()));
    }
};

} // namespace quorvel_lib::api::handlers
