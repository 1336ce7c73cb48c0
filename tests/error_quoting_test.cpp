// A refusal of the service reaches the page quoting at most one excerpt's worth of the texts the
// service chose, all of them together: its error codes, details, titles, sources and whole
// bodies may be of any length and hold anything, licence keys included.
#include <gtest/gtest.h>

#include <algorithm>

#include "api/routes.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"
#include "util/excerpt.hpp"

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

namespace {

// The service's text: long, and made of one letter so that a quote of it is easy to measure.
std::string const service_text(200'000, 'Q');

// How much of the service's letter `message` holds: all it quotes of the service, every piece
// together.
size_t quoted_length(std::string const& message) { return static_cast<size_t>(std::count(message.begin(), message.end(), 'Q')); }

Answer errors(int status, json error) { return Answer::json(status, { { "errors", json::array({ std::move(error) }) } }); }

struct Refusal {
    char const* label;
    char const* procedure;
    json input;
    Answer answer;
    int code; // the page's error code, unchanged by the quoting
};

std::ostream& operator<<(std::ostream& o, Refusal const& r) { return o << r.label; }

Answer with_header(Answer a, std::string name, std::string value)
{
    a.headers.emplace_back(std::move(name), std::move(value));
    return a;
}

// Each kind of refusal, from the client every record kind uses (product), from the licence
// client of its own (licence) and from the service information request (ping).
std::vector<Refusal> refusals()
{
    auto const& t = service_text;
    return {
        { "not_found_detail", "product.get_product", "p1", errors(404, { { "code", "NOT_FOUND" }, { "detail", t } }), 404 },
        { "not_found_code", "product.get_product", "p1", errors(404, { { "code", t }, { "detail", "gone" } }), 400 },
        { "token_invalid_403_detail", "product.get_product", "p1", errors(403, { { "code", "TOKEN_INVALID" }, { "detail", t } }), 401 },
        { "token_invalid_401_detail", "product.get_product", "p1", errors(401, { { "code", "TOKEN_INVALID" }, { "detail", t } }), 401 },
        { "forbidden_code", "product.get_product", "p1", errors(403, { { "code", t }, { "detail", t } }), 400 },
        { "unprocessable_detail", "product.get_product", "p1", errors(422, { { "code", "ATTR_INVALID" }, { "detail", t } }), 400 },
        { "machine_limit_detail", "product.get_product", "p1", errors(422, { { "code", "MACHINE_LIMIT_EXCEEDED" }, { "detail", t } }), 400 },
        { "title_and_source_only", "product.get_product", "p1",
            errors(400, { { "title", t }, { "source", { { "pointer", t } } }, { "meta", { { "key", t } } } }), 400 },
        { "forbidden_title_only", "product.get_product", "p1", errors(403, { { "title", t } }), 400 },
        { "server_failure_body", "product.get_product", "p1", Answer::json(503, { { "message", t } }), 500 },
        { "server_failure_html", "product.get_product", "p1", Answer::text(502, "<html>" + t + "</html>"), 500 },
        { "rate_limited", "product.get_product", "p1", with_header(Answer::json(429, { { "detail", t } }), "Retry-After", t), 500 },
        { "answer_unreadable", "product.get_product", "p1", Answer::json(200, { { "data", t } }), 500 },
        { "attribute_unreadable", "product.get_product", "p1",
            Answer::json(200, { { "data", { { "id", "p1" }, { "type", "products" }, { "attributes", { { "name", 5 }, { "code", t } } } } } }), 500 },
        { "delete_refused", "user.delete_user", "u1", errors(404, { { "code", "NOT_FOUND" }, { "detail", t } }), 404 },
        { "delete_answer_unreadable", "user.delete_user", "u1", Answer::json(200, { { "meta", t } }), 500 },
        { "license_not_found_detail", "license.get_license", "L1", errors(404, { { "code", "NOT_FOUND" }, { "detail", t } }), 400 },
        { "license_code_only", "license.get_license", "L1", errors(422, { { "code", t }, { "title", t } }), 400 },
        { "license_html", "license.get_license", "L1", Answer::text(502, "<html>" + t + "</html>"), 500 },
        { "license_answer_unreadable", "license.get_license", "L1", Answer::json(200, { { "data", t } }), 500 },
        { "license_delete_refused", "license.delete_license", "L1", errors(409, { { "code", t }, { "detail", t } }), 400 },
        { "ping_not_found", "service_info.get_service_info", nullptr, errors(404, { { "code", "NOT_FOUND" }, { "detail", t } }), 404 },
        { "ping_token_invalid", "service_info.get_service_info", nullptr, errors(403, { { "code", "TOKEN_INVALID" }, { "detail", t } }), 401 },
    };
}

class ServiceTextQuoting : public ::testing::TestWithParam<Refusal> {
protected:
    StandIn service;
    quorvel_test::RpcHarness h { api::create_rpc_router() };
};

}

TEST_P(ServiceTextQuoting, ARefusalQuotesOnlyAnExcerptOfEachServiceText)
{
    auto const& c = GetParam();
    ConfigScope scope(service);
    service.enqueue(c.answer);
    bool mutation = std::string_view(c.procedure).find("delete") != std::string_view::npos;
    auto r = c.input.is_null() ? quorvel_test::rpc(h, mutation ? "mutation" : "query", c.procedure)
                               : quorvel_test::rpc(h, mutation ? "mutation" : "query", c.procedure, c.input);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.code, c.code) << r.message.substr(0, 200);
    // Code, detail, title and body together: one limit for the whole message.
    EXPECT_LE(quoted_length(r.message), util::quote_limit) << r.message.substr(0, 200);
    EXPECT_LE(r.message.size(), 2 * util::quote_limit) << r.message.substr(0, 200);
    EXPECT_EQ(service.count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ServiceTextQuoting, ::testing::ValuesIn(refusals()), [](auto const& info) { return std::string(info.param.label); });
