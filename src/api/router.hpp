#pragma once
// The typed procedure router: queries and mutations in separate tables, each procedure with
// its input reader, resolver and result writer derived from the record descriptions.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/context.hpp"
#include "api/error.hpp"
#include "records/record.hpp"
#include "records/text_writer.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api {

enum class ProcedureKind { Query, Mutation, Subscription };

using Json = nlohmann::json;
// A procedure's result as its JSON text, written once and put into the answer as it stands.
struct AnswerText {
    std::string json;
};

using Outcome = Result<AnswerText, RpcError>;

inline constexpr std::string_view input_error_message = "error deserializing procedure arguments";
inline constexpr std::string_view serialize_error_message = "error serializing procedure result";

struct Procedure {
    ProcedureKind kind;
    std::function<Outcome(Context&, Json const& input)> call;
    // Writes the TypeScript types of the input and the result.
    std::function<std::pair<std::string, std::string>(records::TypeRegistry&)> describe;
};

// The procedures of one handler module under their bare names, in registration order.
class RouterFragment {
public:
    template<class In, class Out>
    RouterFragment& query(std::string name, Result<Out, RpcError> (*resolver)(Context&, In))
    {
        return add(std::move(name), ProcedureKind::Query, resolver);
    }
    template<class In, class Out>
    RouterFragment& mutation(std::string name, Result<Out, RpcError> (*resolver)(Context&, In))
    {
        return add(std::move(name), ProcedureKind::Mutation, resolver);
    }

    std::vector<std::pair<std::string, Procedure>> const& procedures() const { return procedures_; }

private:
    template<class In, class Out>
    RouterFragment& add(std::string name, ProcedureKind kind, Result<Out, RpcError> (*resolver)(Context&, In))
    {
        using Input = std::decay_t<In>;
        Procedure p;
        p.kind = kind;
        p.call = [resolver](Context& ctx, Json const& input) -> Outcome {
            Input decoded {};
            if (!records::read(input, decoded))
                return fail(RpcError::bad_request(std::string(input_error_message)));
            auto result = resolver(ctx, std::move(decoded));
            if (!result)
                return std::move(result).release_error();
            AnswerText answer;
            if (!records::write_text(result.value(), answer.json))
                return fail(RpcError::internal(std::string(serialize_error_message)));
            return answer;
        };
        p.describe = [](records::TypeRegistry& r) {
            std::string in = std::is_same_v<Input, records::Null> ? std::string("never") : records::typescript<Input>(r);
            return std::pair { in, records::typescript<Out>(r) };
        };
        procedures_.emplace_back(std::move(name), std::move(p));
        return *this;
    }

    std::vector<std::pair<std::string, Procedure>> procedures_;
};

class Router {
public:
    // Merges a fragment under its prefix ("license."). A duplicate key is a programming error.
    Router& merge(std::string_view prefix, RouterFragment const& fragment);

    Procedure const* find(ProcedureKind, std::string_view key) const;

    // Every procedure in registration order, for the bindings export.
    std::vector<std::pair<std::string, Procedure const*>> all() const;
    size_t size() const { return order_.size(); }

private:
    std::unordered_map<std::string, Procedure> queries_;
    std::unordered_map<std::string, Procedure> mutations_;
    std::vector<std::pair<std::string, ProcedureKind>> order_;
};

} // namespace quorvel_lib::api
