// Numbers in metadata on their way through the console: the service keeps them as written
// (integers beyond 2^53 and beyond 64 bits, decimals of any length), and the console must hand
// them to the page and back to the service without rounding them.

#include <gtest/gtest.h>

#include <limits>

#include "api/routes.hpp"
#include "api/rpc_transport.hpp"
#include "product_stand_in.hpp"
#include "support/stand_in.hpp"
#include "records/record.hpp"
#include "records/text_writer.hpp"
#include "util/json_exact.hpp"
#include "util/json_view.hpp"

using namespace quorvel_lib;
using Json = nlohmann::json;

namespace {

// Metadata as the service may write it; each text is compact, as the console writes it.
struct Case {
    char const* what;
    char const* metadata;
};
// 9007199254740993 is 2^53 + 1 and would turn into 9007199254740992 as a double. In the extremes
// row "min" stands before "max", so a path that sorted the members would fail here as well as one
// that rounded.
Case const written[] = {
    { "an integer beyond 2^53", R"({"big":9007199254740993})" },
    { "64-bit extremes", R"({"min":-9223372036854775808,"max":18446744073709551615})" },
    { "integers beyond 64 bits", R"({"low":-9223372036854775809,"high":123456789012345678901234567890})" },
    { "a decimal longer than a double", R"({"dec":0.1000000000000000055511151231257827})" },
    { "written forms a double loses", R"({"a":1.10,"b":5.0,"c":1E2,"d":2.5e-3})" },
    { "numbers beyond a double's range", R"({"n":[1e400,-1e400,1e-400]})" },
    { "number-like text in strings", R"({"s":"a\"1.5","t":"12:30.5","n":[1.10,"2.50"]})" },
    { "nothing special", R"({"team":"ops","tier":[1,2,{"x":null,"y":true}]})" },
    { "negative zeros", R"({"a":-0,"b":[-0,0,-0.0],"c":"2024-05-01"})" },
};

// Single number tokens that JSON allows, each to be kept byte for byte on either path.
char const* const valid_tokens[] = {
    "0", "-0", "-0.0", "7", "-7", "1.10", "5.0", "1E+2", "1e2", "2.5e-3", "1E-0", "1e400", "-1e400", "1e-400",
    "9007199254740993", "18446744073709551615", "18446744073709551616", "-9223372036854775809",
    "123456789012345678901234567890", "-123456789012345678901234567890", "0.1000000000000000055511151231257827",
};

// Runs of number characters that JSON refuses: a reader that took them would pass them on.
char const* const malformed_tokens[] = {
    "1e400e5", "0123", "-01e400", "1.e999", "1e400-7", "1e400+", "01", "00", "-00", "1.", "-", "--1", "1e", "1e+", "1E-",
    "1.2.3", "1e5e5", "1-2", "1+2", "0123456789012345678901234567890", "-0123456789012345678901234567890", "1.e5", "-.5",
    "12345678901234567890123456789e", "9e99999999999999999999.", "0-", "2e400E",
};

// Splices the metadata in as raw text, with no check of its own. That lets callers build
// well-formed products as well as ones whose metadata holds a malformed token, which a JSON
// library would not write.
std::string product_resource(std::string const& metadata)
{
    return R"({"id":"prod-a","type":"products","attributes":{"name":"App","code":null,"distributionStrategy":"LICENSED",)"
           R"("platforms":[],"permissions":null,"metadata":)"
        + metadata + R"(,"created":"2024-05-01T10:00:00.000Z","updated":"2024-05-02T10:00:00.000Z"}})";
}

std::string product(std::string const& metadata) { return R"({"data":)" + product_resource(metadata) + "}"; }

}

TEST(ExactNumbers, AnswerTextsKeepEveryNumberAsWritten)
{
    for (auto const& c : written) {
        auto doc = util::JsonDocument::parse(std::string(R"({"x":1.5,"metadata":)") + c.metadata + "}");
        ASSERT_TRUE(doc) << c.what << ": " << doc.error();
        util::JsonView metadata;
        ASSERT_TRUE(doc.value().root().find("metadata", metadata));
        EXPECT_EQ(metadata.text(), c.metadata) << c.what;
        // The kept text goes into answers as it stands.
        std::string answer;
        ASSERT_TRUE(records::write_text(records::JsonObject::from_text(metadata.text()), answer));
        EXPECT_EQ(answer, c.metadata) << c.what;
    }
}

TEST(ExactNumbers, NumbersBeyondRangeReadAsTheNearestDouble)
{
    auto doc = util::JsonDocument::parse(R"({"inf":-1e400,"big":123456789012345678901234567890,"count":3})");
    ASSERT_TRUE(doc) << doc.error();
    util::JsonView v;
    ASSERT_TRUE(doc.value().root().find("inf", v));
    EXPECT_EQ(v.kind(), util::JsonView::Kind::Float);
    // 1e400 is above the largest finite double, about 1.798e308. The reader stops at that bound
    // and does not give infinity, so -1e400 reads as the lowest finite double.
    EXPECT_EQ(v.number(), -std::numeric_limits<double>::max());
    ASSERT_TRUE(doc.value().root().find("big", v));
    EXPECT_DOUBLE_EQ(v.number(), 1.2345678901234568e29);
    ASSERT_TRUE(doc.value().root().find("count", v));
    EXPECT_EQ(v.integer(), 3);
    // Malformed numbers are still refused.
    for (char const* bad : { R"({"a":01})", R"({"a":1.})", R"({"a":-})", R"({"a":1e400,"b":01})" })
        EXPECT_FALSE(util::JsonDocument::parse(bad)) << bad;
}

TEST(ExactNumbers, TheAnswerReaderKeepsEveryValidTokenAndRefusesEveryMalformedOne)
{
    // Alone, and beside a number no double holds, which sends the reader the long way round.
    for (std::string const company : { "", R"(,"far":1e400)", R"(,"long":123456789012345678901234567890)" }) {
        // The std::string copy makes the + below legal: a raw literal and a char const* cannot be
        // added.
        for (std::string const token : valid_tokens) {
            std::string const metadata = R"({"n":)" + token + R"(,"list":[)" + token + "]}";
            auto doc = util::JsonDocument::parse(R"({"metadata":)" + metadata + company + "}");
            ASSERT_TRUE(doc) << token << company << ": " << doc.error();
            util::JsonView v;
            ASSERT_TRUE(doc.value().root().find("metadata", v));
            EXPECT_EQ(v.text(), metadata) << token << company;
            EXPECT_EQ(doc.value().root().text(), R"({"metadata":)" + metadata + company + "}") << token << company;
        }
        for (std::string const token : malformed_tokens) {
            // Three positions: inside an object, as an array's only element, and as the whole
            // document. In the last one the input ends right after the token, so "1e" or "-" runs
            // out of characters instead of meeting a delimiter.
            for (auto const& text : { R"({"metadata":{"n":)" + token + "}" + company + "}", "[" + token + "]", token })
                EXPECT_FALSE(util::JsonDocument::parse(text)) << text;
        }
    }
}

// tree() is the lossy form, giving ordinary nlohmann numbers. An out-of-range number must not make
// it throw: 1e400 becomes the largest double, and 1.10 becomes 1.1 with its last zero gone.
TEST(ExactNumbers, AKeptObjectAlwaysGivesATree)
{
    auto kept = records::JsonObject::from_text(R"({"n":1e400,"big":9007199254740993,"dec":1.10})");
    Json tree;
    ASSERT_NO_THROW(tree = kept.tree());
    EXPECT_EQ(tree["n"], std::numeric_limits<double>::max());
    EXPECT_EQ(tree["big"], 9007199254740993u);
    EXPECT_EQ(tree["dec"], 1.1);
    EXPECT_TRUE(kept == kept);
}

// exact_tree() is the lossless counterpart of tree(): numbers the tree would alter are held as
// written and read back with exact_number_text, while an integer that fits 64 bits remains an
// ordinary number.
TEST(ExactNumbers, AKeptObjectGivesAnExactTreeWithItsNumbersAsWritten)
{
    auto kept = records::JsonObject::from_text(R"({"n":1e400,"big":9007199254740993,"dec":1.10,"z":-0})");
    Json tree;
    ASSERT_NO_THROW(tree = kept.exact_tree());
    EXPECT_EQ(util::exact_number_text(tree["n"]), "1e400");
    EXPECT_EQ(tree["big"], 9007199254740993u);
    EXPECT_EQ(util::exact_number_text(tree["dec"]), "1.10");
    EXPECT_EQ(util::exact_number_text(tree["z"]), "-0");
    // nlohmann objects keep their members sorted by key, so the text comes out as big, dec, n, z
    // although the source has n first.
    EXPECT_EQ(util::exact_text(tree), R"({"big":9007199254740993,"dec":1.10,"n":1e400,"z":-0})");
    EXPECT_TRUE(kept == kept);
    // Member order does not count for equality: these are the same four members, rearranged.
    EXPECT_TRUE(kept == records::JsonObject::from_text(R"({"z":-0,"dec":1.10,"big":9007199254740993,"n":1e400})"));
    // Written differently, kept apart: the service would store the other text.
    EXPECT_FALSE(kept == records::JsonObject::from_text(R"({"n":1e400,"big":9007199254740993,"dec":1.1,"z":-0})"));
}

class ExactNumbersThroughProcedures : public ::testing::Test {
protected:
    // One request of the page as the transport decodes it, answered by the real procedure.
    api::Outcome call(std::string const& payload)
    {
        auto request = api::rpc_transport::decode_request(payload);
        // A decode failure becomes an outcome like any other error, so a test sees it in out.ok()
        // instead of reading a request that is not there.
        if (!request)
            return fail(api::RpcError::internal(request.error().message()));
        auto kind = request.value().method == "query" ? api::ProcedureKind::Query : api::ProcedureKind::Mutation;
        auto const* procedure = router.find(kind, request.value().path);
        if (!procedure)
            return fail(api::RpcError::internal("no procedure " + request.value().path));
        api::Context ctx { app::AppHandle({}) };
        return procedure->call(ctx, request.value().input);
    }

    // The requests that reached the service after the first `before`.
    std::vector<quorvel_test::ProductRecordedRequest> sent_since(size_t before)
    {
        // Takes one copy and slices it, so both iterators belong to the same vector. The min keeps
        // the start within range: with 3 requests recorded and before at 5, the result is empty.
        auto all = service.requests();
        return { all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end() };
    }

    // Must be declared before config, which is built from its base_url(). Members are destroyed in
    // reverse order, so the service also outlives the settings that point at it.
    quorvel_test::RecordStandIn service;
    quorvel_test::ConfigScope config { quorvel_test::ConfigScope::account(service.base_url(), "acc-1", "tok-secret") };
    api::Router router = api::create_rpc_router();
};

TEST_F(ExactNumbersThroughProcedures, TheAnswerToThePageCarriesTheServicesDigits)
{
    for (auto const& c : written) {
        service.answer(200, product(c.metadata));
        auto out = call(R"({"id":"r1","method":"query","params":{"path":"product.get_product","input":"prod-a"}})");
        ASSERT_TRUE(out.ok()) << c.what << ": " << out.error().message;
        auto text = api::rpc_transport::encode_response("r1", out);
        EXPECT_NE(text.find(std::string(R"("metadata":)") + c.metadata), std::string::npos) << c.what << ": " << text;
    }
}

// The page sends metadata as the text it read; the request reader and the service document
// keep 64-bit integers digit for digit (nlohmann's range).
TEST_F(ExactNumbersThroughProcedures, SixtyFourBitIntegersFromThePageReachTheServiceExactly)
{
    std::string const metadata = R"({"big":9007199254740993,"max":18446744073709551615,"min":-9223372036854775808,"tier":"gold"})";
    // update_product makes two requests, so two answers are queued: the first with empty metadata,
    // the second, for the PATCH, with the new metadata.
    service.answer(200, product("{}"));
    service.answer(200, product(metadata));
    auto out = call(R"({"id":"r2","method":"mutation","params":{"path":"product.update_product","input":["prod-a",{"metadata":)" + metadata + "}]}}");
    ASSERT_TRUE(out.ok()) << out.error().message;
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_NE(requests[1].body.find(std::string(R"("metadata":)") + metadata), std::string::npos) << requests[1].body;
}

namespace {

// One edit of Edit Product: "note" changed, every other value as the service holds it.
std::string const edited_metadata = R"({"big":123456789012345678901234567890,"dec":0.1000000000000000055511151231257827,"e":1E+2,)"
                                    R"("inf":1e400,"ninf":-1e400,"note":"changed","nz":-0,"tenth":1.10})";

std::string licence(std::string const& metadata)
{
    return R"({"data":{"id":"L1","type":"licenses","attributes":{"name":"Pro","status":"ACTIVE","metadata":)" + metadata + "}}}";
}

std::string user(std::string const& metadata)
{
    return R"({"data":{"id":"u-1","type":"users","attributes":{"email":"u-1@example.com","firstName":null,"status":"ACTIVE",)"
           R"("role":"user","created":"2024-01-01T00:00:00.000Z","updated":"2024-01-01T00:00:00.000Z","metadata":)"
        + metadata + R"(},"relationships":{}}})";
}

std::string update(std::string const& procedure, std::string const& id, std::string const& metadata)
{
    // The input is a pair, the record id and the changes. The metadata goes in unparsed, so a
    // malformed token reaches decode_request untouched.
    return R"({"id":"u1","method":"mutation","params":{"path":")" + procedure + R"(","input":[")" + id + R"(",{"metadata":)" + metadata + "}]}}";
}

// `id`: the record's id when the document names it.
std::string patch_body(std::string const& type, std::string const& metadata, std::string const& id = "")
{
    // Members come in key order, attributes, id, type, as a sorted tree writes them, so tests can
    // compare whole bodies. For "users", "{}" and "u-1" this gives
    // {"data":{"attributes":{"metadata":{}},"id":"u-1","type":"users"}}; with an empty id the id
    // member is left out.
    return R"({"data":{"attributes":{"metadata":)" + metadata + "}," + (id.empty() ? "" : R"("id":")" + id + R"(",)") + R"("type":")" + type
        + R"("}})";
}

}

TEST_F(ExactNumbersThroughProcedures, EveryNumberTheRequestGivesReachesTheServiceAsWritten)
{
    for (std::string const token : valid_tokens) {
        SCOPED_TRACE(token);
        size_t const before = service.requests().size();
        // The token appears as an array element, in an object inside that array, and as a direct
        // member. The keys are already in sorted order, "list" before "n", so a body written from
        // a sorted tree can equal this text.
        std::string const metadata = R"({"list":[)" + token + R"(,{"n":)" + token + R"(}],"n":)" + token + "}";
        service.answer(200, product("{}"));
        service.answer(200, product(metadata));
        auto out = call(update("product.update_product", "prod-a", metadata));
        ASSERT_TRUE(out.ok()) << out.error().message;
        auto requests = sent_since(before);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].method, "PATCH");
        EXPECT_EQ(requests[1].body, patch_body("products", metadata));
        // And the service's answer goes to the page as the service wrote it.
        EXPECT_NE(out.value().json.find(R"("metadata":)" + metadata), std::string::npos) << out.value().json;
    }
}

TEST_F(ExactNumbersThroughProcedures, EditingOneKeyKeepsEveryOtherValueOfEachKind)
{
    struct Row {
        char const* procedure;
        char const* id;
        // Its size is also the number of requests expected of the procedure, checked below.
        std::vector<std::string> answers; // in the order the requests go out
        char const* type;
        char const* target;
        char const* document_id; // the id in the document, for kinds that send it
    };
    Row const rows[] = {
        { "product.update_product", "prod-a", { product("{}"), product(edited_metadata) }, "products", "/v1/products/prod-a", "" },
        { "license.update_license", "L1", { licence(edited_metadata) }, "licenses", "/v1/licenses/L1", "" },
        { "user.update_user", "u-1", { user(edited_metadata) }, "users", "/v1/users/u-1", "u-1" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.procedure);
        size_t const before = service.requests().size();
        for (auto const& answer : row.answers)
            service.answer(200, answer);
        // The same text serves as answer, edit and expected body. Its keys are in sorted order,
        // big to tenth, so sorting on the way leaves it unchanged.
        auto out = call(update(row.procedure, row.id, edited_metadata));
        ASSERT_TRUE(out.ok()) << out.error().message;
        auto requests = sent_since(before);
        ASSERT_EQ(requests.size(), row.answers.size());
        auto const& sent = requests.back();
        EXPECT_EQ(sent.method, "PATCH");
        EXPECT_EQ(sent.target, row.target);
        EXPECT_EQ(sent.body, patch_body(row.type, edited_metadata, row.document_id));
    }
}

TEST_F(ExactNumbersThroughProcedures, ATypedNumberNoMemberHoldsIsStillRefused)
{
    // max_machines is an integer member, so it cannot keep a number as text the way metadata does.
    // 4294967296 is 2^32, and 5.0 and 1E+2 are refused although their values are whole: the
    // written form decides.
    for (char const* count : { "1e400", "123456789012345678901234567890", "4294967296", "1.5", "5.0", "1E+2" }) {
        SCOPED_TRACE(count);
        size_t const before = service.requests().size();
        auto out = call(std::string(R"({"id":"u2","method":"mutation","params":{"path":"license.update_license","input":["L1",{"max_machines":)") + count
            + R"(,"metadata":{"n":1e400}}]}})");
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.error().message, api::input_error_message);
        // Refused before anything goes out, which is why no answer is queued in this loop.
        EXPECT_EQ(sent_since(before).size(), 0u);
    }
    // -0 is still the integer 0.
    size_t const before = service.requests().size();
    service.answer(200, licence("{}"));
    auto zero = call(R"({"id":"u3","method":"mutation","params":{"path":"license.update_license","input":["L1",{"max_machines":-0}]}})");
    ASSERT_TRUE(zero.ok()) << zero.error().message;
    auto sent = sent_since(before);
    ASSERT_EQ(sent.size(), 1u);
    // The minus sign is dropped here: a typed member holds the value 0, unlike metadata, where -0
    // stays as written.
    EXPECT_EQ(sent[0].body, R"({"data":{"attributes":{"maxMachines":0},"type":"licenses"}})");
}

// Decoding alone is under test, so no service or router is needed. The request is otherwise well
// formed, leaving the token as the one reason for refusal; the second loop confirms that by
// swapping in valid ones.
TEST(ExactNumbers, ARequestWithAMalformedNumberIsNotDecoded)
{
    for (std::string const token : malformed_tokens) {
        auto request = api::rpc_transport::decode_request(update("product.update_product", "prod-a", R"({"n":)" + token + "}"));
        EXPECT_FALSE(request) << token;
    }
    // And one with every valid token is.
    for (std::string const token : valid_tokens)
        EXPECT_TRUE(api::rpc_transport::decode_request(update("product.update_product", "prod-a", R"({"n":)" + token + "}"))) << token;
}

TEST_F(ExactNumbersThroughProcedures, AListAnswerWithAMalformedNumberIsTheScreensError)
{
    for (std::string const token : malformed_tokens) {
        SCOPED_TRACE(token);
        // The bad token sits deep in a 200 answer, so the failure has to come from reading the
        // body, not from the status.
        service.answer(200, R"({"data":[)" + product_resource(R"({"n":)" + token + "}") + "]}");
        auto out = call(R"({"id":"l1","method":"query","params":{"path":"product.list_products"}})");
        ASSERT_FALSE(out.ok()) << out.value().json;
        // rfind with position 0 matches only at the start, so this fixes the prefix and leaves the
        // rest of the message open.
        EXPECT_EQ(out.error().message.rfind("Failed to fetch products: ", 0), 0u) << out.error().message;
    }
}
