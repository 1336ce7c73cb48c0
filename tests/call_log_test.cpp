// Every failed call to the licensing service leaves one log record: the procedure, the method
// and path, the status and the service's error code, never the token.
#include <gtest/gtest.h>

#include "api/routes.hpp"
#include "support/log_capture.hpp"
#include "support/rpc_call.hpp"
#include "support/stand_in.hpp"

using namespace quorvel_lib;
using nlohmann::json;
using quorvel_test::Answer;
using quorvel_test::ConfigScope;
using quorvel_test::StandIn;

namespace {

constexpr char const* token = "admin-0123456789abcdef0123456789abcdef0123456789abcdefv3";

json product(std::string const& id)
{
    return { { "id", id }, { "type", "products" },
        { "attributes", { { "name", "App" }, { "code", nullptr }, { "distributionStrategy", "LICENSED" }, { "platforms", nullptr },
                            { "permissions", nullptr }, { "metadata", json::object() }, { "created", "2024-05-01T10:00:00Z" },
                            { "updated", "2024-05-01T10:00:00Z" } } } };
}

struct CallLog : ::testing::Test {
    StandIn service;
    std::shared_ptr<quorvel_test::LogCapture> capture = quorvel_test::LogCapture::attach();
    quorvel_test::RpcHarness h { api::create_rpc_router() };

    ~CallLog() override { log::attach(nullptr); }

    std::vector<std::string> call_records()
    {
        std::vector<std::string> out;
        for (auto const& r : capture->records())
            if (r.target == "quorvel_lib::client::call_log")
                out.push_back(r.message);
        return out;
    }
};

}

TEST_F(CallLog, EachFailedCallIsLoggedOnceWithoutTheToken)
{
    struct Case {
        char const* method;
        char const* key;
        json input;
        std::vector<Answer> answers;
        std::vector<std::string> records;
    };
    Case cases[] = {
        { "query", "product.get_product", "p1", { Answer::error(404, "NOT_FOUND", "gone") },
            { "Service call failed: procedure product.get_product, GET /products/p1, status 404, error code NOT_FOUND" } },
        { "query", "license.get_license", "L1", { Answer::error(401, "TOKEN_INVALID", "Token " + std::string(token) + " is invalid") },
            { "Service call failed: procedure license.get_license, GET /licenses/L1, status 401, error code TOKEN_INVALID" } },
        // The read succeeds, the change is refused: only the change is logged.
        { "mutation", "product.update_product", json::array({ "p1", { { "name", "N" } } }),
            { Answer::json(200, { { "data", product("p1") } }), Answer::text(503, "<html>down</html>") },
            { "Service call failed: procedure product.update_product, PATCH /products/p1, status 503, error code (none)" } },
        // An answer with success that cannot be read.
        { "query", "product.get_product", "p1", { Answer::json(200, { { "data", 5 } }) },
            { "Service call failed: procedure product.get_product, GET /products/p1, status 200, error code (none), answer unreadable" } },
        { "query", "product.get_product", "p1", { Answer::json(200, { { "data", product("p1") } }) }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        ConfigScope scope(service, token);
        service.clear();
        for (auto const& a : c.answers)
            service.enqueue(a);
        size_t before = call_records().size();
        (void)quorvel_test::rpc(h, c.method, c.key, c.input);
        auto records = call_records();
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].rfind(c.records[i], 0), 0u) << records[i];
            EXPECT_EQ(records[i].find("0123456789abcdef"), std::string::npos) << records[i];
        }
    }
}

TEST_F(CallLog, ACallThatGetsNoAnswerIsLoggedWithoutAStatus)
{
    ConfigScope scope(ConfigScope::account("http://127.0.0.1:1", "acc", token));
    auto r = quorvel_test::rpc(h, "query", "user.get_user", json("u1"));
    EXPECT_FALSE(r.ok);
    auto records = call_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].rfind("Service call failed: procedure user.get_user, GET /users/u1, status none, error code (none), no answer: ", 0), 0u)
        << records[0];
    EXPECT_EQ(records[0].find("0123456789abcdef"), std::string::npos);
}

// An answer may hold licence keys anywhere: in a record that does not read, in an error's
// detail or title, or in place of an error code. The record says what failed and quotes none
// of it.
TEST_F(CallLog, NoRecordQuotesTheServiceAnswer)
{
    std::string const key = "KEY-7A1C-SECRET-0042";
    struct Case {
        char const* method;
        char const* key;
        json input;
        Answer answer;
        std::string record;
    };
    Case cases[] = {
        { "query", "product.get_product", "p1", Answer::json(200, { { "data", key } }),
            "Service call failed: procedure product.get_product, GET /products/p1, status 200, error code (none), answer unreadable" },
        { "query", "license.get_license", "L1",
            Answer::json(200, { { "data", { { "id", "L1" }, { "type", "licenses" }, { "attributes", { { "key", 5 }, { "name", key } } } } } }),
            "Service call failed: procedure license.get_license, GET /licenses/L1, status 200, error code (none), answer unreadable" },
        { "query", "license.get_license", "L1", Answer::json(200, { { "data", { { "id", "L1" }, { "type", "licenses" }, { "attributes", key } } } }),
            "Service call failed: procedure license.get_license, GET /licenses/L1, status 200, error code (none), answer unreadable" },
        { "query", "license.get_license", "L1",
            Answer::json(200, { { "data", { { "id", "L1" }, { "type", "licenses" }, { "attributes", { { "key", "K" }, { "maxMachines", key } } } } } }),
            "Service call failed: procedure license.get_license, GET /licenses/L1, status 200, error code (none), answer unreadable" },
        { "mutation", "user.delete_user", "u1", Answer::json(200, { { "meta", key } }),
            "Service call failed: procedure user.delete_user, DELETE /users/u1, status 200, error code (none), answer unreadable" },
        { "query", "product.get_product", "p1", Answer::error(422, "ATTR_INVALID", "key " + key + " is taken"),
            "Service call failed: procedure product.get_product, GET /products/p1, status 422, error code ATTR_INVALID" },
        { "query", "product.get_product", "p1", Answer::error(404, key, "gone"),
            "Service call failed: procedure product.get_product, GET /products/p1, status 404, error code (not a code)" },
        { "query", "license.get_license", "L1", Answer::error(404, "KEY7A1CSECRET0042" + std::string(60, 'X'), "gone"),
            "Service call failed: procedure license.get_license, GET /licenses/L1, status 404, error code (not a code)" },
        { "query", "license.get_license", "L1", Answer::text(502, "<html>" + key + "</html>"),
            "Service call failed: procedure license.get_license, GET /licenses/L1, status 502, error code (none)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.record);
        ConfigScope scope(service, token);
        service.clear();
        service.enqueue(c.answer);
        size_t before = call_records().size();
        (void)quorvel_test::rpc(h, c.method, c.key, c.input);
        auto records = call_records();
        ASSERT_EQ(records.size(), before + 1);
        EXPECT_EQ(records.back(), c.record);
        for (auto const& r : capture->records())
            EXPECT_EQ(r.message.find("SECRET"), std::string::npos) << r.target << ": " << r.message;
    }
}
