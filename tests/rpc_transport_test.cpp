/*
 * Sends JSON-RPC requests as raw text through a router of small procedures and compares the
 * answers, mostly as exact text. test_router() registers the procedures under "test.", req()
 * writes a request, and RpcHarness carries it: call() gives back the one answer, while send(),
 * wait_idle() and wait_for() serve the tests that send several requests or expect silence. Each
 * procedure brings out one outcome, such as a result that cannot be written or an answer that
 * comes late. A request whose id can be read is answered even when it is refused; one that cannot
 * be decoded leaves a log record instead.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/log_capture.hpp"
#include "support/rpc_harness.hpp"
#include "util/json_depth.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::api;
using quorvel_test::RpcHarness;

namespace {

// Takes Json, so input of any shape gets through decoding. A request without an input member
// reaches it as null, which is why the case with id 4294967295 expects "data":null.
Result<Json, RpcError> echo(Context&, Json input) { return input; }
Result<records::Null, RpcError> none(Context&, records::Null) { return records::Null {}; }
Result<std::string, RpcError> slow(Context&, records::Null)
{
    // The pause must be much longer than an echo takes, because SlowRequestDoesNotDelayAFastOne
    // reads the order of the answers from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::string("slow");
}
// The input must be a string: "a" reaches the body and gives 409 "busy a", while 5 fails in
// decoding and gives 400 without running it.
Result<std::string, RpcError> conflict(Context&, std::string id) { return fail(RpcError { RpcErrorCode::Conflict, "busy " + id }); }
// The bytes 0xff and 0xfe occur nowhere in UTF-8, so the procedure succeeds but its result cannot
// be written as JSON.
Result<std::string, RpcError> bad_text(Context&, records::Null) { return std::string("\xff\xfe"); }

struct Item {
    std::string name;
    std::optional<records::JsonObject> metadata;
};

// A list whose second item holds a text cut off inside a character.
Result<std::vector<Item>, RpcError> bad_record(Context&, records::Null)
{
    Item good { "a", records::JsonObject { Json { { "k", { 1, "ok" } } } } };
    // 0xc3 opens a two-byte UTF-8 character and the text ends there. The sound item stands first,
    // so the fault comes up when part of the list could already have been written; the answer must
    // still be one whole error.
    Item cut { "caf\xc3", records::JsonObject { Json { { "k", { 1, "ok" } } } } };
    return std::vector { good, cut };
}

// An item whose metadata nests `levels` objects deep.
Result<Item, RpcError> deep(Context&, std::uint32_t levels)
{
    std::string text;
    for (std::uint32_t i = 0; i < levels; ++i)
        text += R"({"k":)";
    // levels = 2 gives {"k":{"k":1}}. With 0 the loop adds nothing, and "{}" stands in so that the
    // text is still an object.
    text = text.empty() ? std::string("{}") : text + "1" + std::string(levels, '}');
    return Item { "deep", records::JsonObject::from_text(text) };
}

}

QUORVEL_RECORD(Item, name, metadata);

namespace {

Router test_router()
{
    RouterFragment f;
    // The kind is part of the lookup: conflict is the one mutation here and the rest are queries,
    // so asking for either under the other kind is answered with 404.
    f.query("echo", &echo).query("none", &none).query("slow", &slow).query("bad_text", &bad_text).query("bad_record", &bad_record).query("deep", &deep).mutation("conflict", &conflict);
    Router r;
    r.merge("test.", f);
    return r;
}

// The id is pasted in as JSON, so a text id must bring its own quotes. input_member must begin
// with a comma because it continues the params object: ,"input":5 gives
// {"path":"test.echo","input":5}. No jsonrpc member is written, so the tests using this also show
// that a request without one is accepted.
std::string req(std::string const& id, std::string const& method, std::string const& path, std::string const& input_member = "")
{
    return R"({"id":)" + id + R"(,"method":")" + method + R"(","params":{"path":")" + path + "\"" + input_member + "}}";
}

}

TEST(RpcTransport, AnswersAreExactTextWithTheIdInItsForm)
{
    RpcHarness h(test_router());
    EXPECT_EQ(h.call(req(R"("k3x")", "query", "test.echo", R"(,"input":{"a":[1,true]})")),
        R"({"jsonrpc":"2.0","id":"k3x","result":{"type":"response","data":{"a":[1,true]}}})");
    EXPECT_EQ(h.call(req("7", "query", "test.echo", R"(,"input":"x")")),
        R"({"jsonrpc":"2.0","id":7,"result":{"type":"response","data":"x"}})");
    EXPECT_EQ(h.call(req("null", "query", "test.none")),
        R"({"jsonrpc":"2.0","id":null,"result":{"type":"response","data":null}})");
    // The largest id that fits 32 unsigned bits; 4294967296 is among the undecodable requests
    // below.
    EXPECT_EQ(h.call(req("4294967295", "query", "test.echo")),
        R"({"jsonrpc":"2.0","id":4294967295,"result":{"type":"response","data":null}})");
}

TEST(RpcTransport, ErrorAnswersCarryCodeMessageAndNullData)
{
    RpcHarness h(test_router());
    struct Case {
        std::string request;
        std::string result;
    };
    // The first four miss on the kind or on the letter case of the path and share one 404,
    // whatever their input. Next come the procedure's own error, input of the wrong type ({} is
    // not null) and results that cannot be written. The echo case shows that an ordinary answer
    // still follows those. The last has a readable id, so its wrong version is answered with 400.
    Case cases[] = {
        { req("1", "mutation", "test.echo"), R"({"type":"error","data":{"code":404,"message":"the requested operation is not supported by this server","data":null}})" },
        { req("1", "query", "test.conflict", R"(,"input":"a")"), R"({"type":"error","data":{"code":404,"message":"the requested operation is not supported by this server","data":null}})" },
        { req("1", "query", "TEST.echo"), R"({"type":"error","data":{"code":404,"message":"the requested operation is not supported by this server","data":null}})" },
        { req("1", "subscription", "test.echo", R"(,"input":[5,null])"), R"({"type":"error","data":{"code":404,"message":"the requested operation is not supported by this server","data":null}})" },
        { req("1", "mutation", "test.conflict", R"(,"input":"a")"), R"({"type":"error","data":{"code":409,"message":"busy a","data":null}})" },
        { req("1", "mutation", "test.conflict", R"(,"input":5)"), R"({"type":"error","data":{"code":400,"message":"error deserializing procedure arguments","data":null}})" },
        { req("1", "query", "test.none", R"(,"input":{})"), R"({"type":"error","data":{"code":400,"message":"error deserializing procedure arguments","data":null}})" },
        { req("1", "query", "test.bad_text"), R"({"type":"error","data":{"code":500,"message":"error serializing procedure result","data":null}})" },
        { req("1", "query", "test.bad_record"), R"({"type":"error","data":{"code":500,"message":"error serializing procedure result","data":null}})" },
        { req("1", "query", "test.echo", R"(,"input":{"after":"a refused answer"})"), R"({"type":"response","data":{"after":"a refused answer"}})" },
        { R"({"jsonrpc":"1.0","id":1,"method":"query","params":{"path":"test.echo"}})", R"({"type":"error","data":{"code":400,"message":"invalid JSON-RPC version","data":null}})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(h.call(c.request), R"({"jsonrpc":"2.0","id":1,"result":)" + c.result + "}") << c.request;
}

// Every reader of an answer (the window bridge first) holds it to the nesting bound of every
// text that enters; a result too deep for that is answered as one that cannot be written, so
// the call still settles.
TEST(RpcTransport, AnAnswerIsNeverNestedBeyondTheBound)
{
    // The answer, result and item objects make 3 levels. 3 + 253 = 256 is still answered with the
    // item, and 3 + 254 = 257 becomes the error, so the two calls enclose the bound from both
    // sides.
    RpcHarness h(test_router());
    // answer, result, item, then the metadata's levels
    auto within = h.call(req("1", "query", "test.deep", ",\"input\":253"));
    EXPECT_NE(within.find(R"("result":{"type":"response")"), std::string::npos) << within.substr(0, 80);
    // The bounded parser that readers use must accept the deepest answer let through; otherwise
    // the writer's limit and the reader's would disagree.
    EXPECT_FALSE(util::parse_json_bounded(within).is_discarded());
    auto beyond = h.call(req("1", "query", "test.deep", ",\"input\":254"));
    EXPECT_EQ(beyond, R"({"jsonrpc":"2.0","id":1,"result":{"type":"error","data":{"code":500,"message":"error serializing procedure result","data":null}}})");
}

TEST(RpcTransport, WrongVersionIsAnsweredOnceAndNotDispatched)
{
    std::atomic<int> runs { 0 };
    // The unary + below turns the lambda into a plain function pointer, which a lambda with
    // captures cannot become. It therefore reaches the local count through this static pointer.
    static std::atomic<int>* counter = &runs;
    RouterFragment f;
    f.mutation("count", +[](Context&, records::Null) -> Result<records::Null, RpcError> { ++*counter; return records::Null {}; });
    Router r;
    r.merge("t.", f);
    RpcHarness h(std::move(r));
    h.send(R"({"jsonrpc":"2.1","id":"v","method":"mutation","params":{"path":"t.count"}})");
    h.send(R"({"jsonrpc":"2.0","id":"w","method":"mutation","params":{"path":"t.count"}})");
    // Both requests must have finished before runs is read, or a late run of "v" could be missed.
    h.wait_idle();
    EXPECT_EQ(h.wait_for(2).size(), 2u);
    // Two answers but one run: "v" was answered without reaching the procedure, and "w" was
    // dispatched.
    EXPECT_EQ(runs.load(), 1);
}

TEST(RpcTransport, UndecodableRequestsGetNoAnswerAndOneLogRecord)
{
    // Attached before the first request is sent, so that no record is missed; log::attach(nullptr)
    // at the end detaches it again.
    auto capture = quorvel_test::LogCapture::attach();
    RpcHarness h(test_router());
    // One fault each: text that is no JSON or no object, an id that is missing, out of range,
    // fractional or boolean, a method in the wrong case, missing params, a missing or non-text
    // path, a jsonrpc member that is not text, and a stop without its input. Compare version "1.0"
    // above, which is text and so gets a 400 answer.
    char const* bad[] = {
        "not json",
        R"([1,2])",
        R"({"method":"query","params":{"path":"test.echo"}})",
        R"({"id":4294967296,"method":"query","params":{"path":"test.echo"}})",
        R"({"id":-1,"method":"query","params":{"path":"test.echo"}})",
        R"({"id":1.5,"method":"query","params":{"path":"test.echo"}})",
        R"({"id":true,"method":"query","params":{"path":"test.echo"}})",
        R"({"id":1,"method":"Query","params":{"path":"test.echo"}})",
        R"({"id":1,"method":"query"})",
        R"({"id":1,"method":"query","params":{}})",
        R"({"id":1,"method":"query","params":{"path":5}})",
        R"({"jsonrpc":2,"id":1,"method":"query","params":{"path":"test.echo"}})",
        R"({"id":1,"method":"subscriptionStop","params":{}})",
    };
    for (auto const* payload : bad)
        h.send(payload);
    // A well-formed stop gets no answer either, but it must not be logged: the record count below
    // has to equal the size of bad.
    h.send(R"({"id":1,"method":"subscriptionStop","params":{"input":"sub"}})");
    h.wait_idle();
    EXPECT_TRUE(h.wait_for(1, std::chrono::milliseconds(100)).empty());
    auto records = capture->records();
    ASSERT_EQ(records.size(), std::size(bad));
    for (auto const& r : records) {
        EXPECT_EQ(r.target, "quorvel_lib::api::rpc_transport");
        EXPECT_EQ(r.level, log::Level::Error);
        EXPECT_TRUE(r.message.starts_with("failed to parse JSON-RPC request: ")) << r.message;
    }
    log::attach(nullptr);
}

TEST(RpcTransport, DecoderErrorsNeverQuoteThePayload)
{
    // The text breaks off right after the token, so the parser has already read it when it fails.
    // The message may give the byte position but none of the text.
    auto r = rpc_transport::decode_request(R"({"id":1,"method":"query","params":{"path":"x","input":{"token":"secret-token-value")");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message().find("secret"), std::string::npos) << r.error().message();
    EXPECT_NE(r.error().message().find("byte"), std::string::npos);
}

TEST(RpcTransport, SlowRequestDoesNotDelayAFastOne)
{
    RpcHarness h(test_router());
    h.send(req(R"("slow")", "query", "test.slow"));
    h.send(req(R"("fast")", "query", "test.echo"));
    auto answers = h.wait_for(2);
    ASSERT_EQ(answers.size(), 2u);
    // The answers stand in order of arrival, so "fast", though sent second, must come first.
    EXPECT_NE(answers[0].find(R"("id":"fast")"), std::string::npos);
    EXPECT_NE(answers[1].find(R"("id":"slow")"), std::string::npos);
}

TEST(RpcTransport, ManyConcurrentRequestsAreEachAnsweredOnce)
{
    RpcHarness h(test_router());
    constexpr int count = 500;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            // The threads share out the ids without overlap: thread 1 sends 1, 5, 9 and so on up
            // to 497, so each id from 0 to 499 is sent once.
            for (int i = t; i < count; i += 4)
                h.send(req(std::to_string(i), "query", "test.echo", ",\"input\":" + std::to_string(i)));
        });
    for (auto& s : senders)
        s.join();
    h.wait_idle();
    auto answers = h.wait_for(count);
    ASSERT_EQ(answers.size(), size_t(count));
    std::vector<int> seen(count, 0);
    for (auto const& a : answers) {
        auto j = Json::parse(a);
        // The input equals the id, so an answer paired with another request's result would show up
        // here.
        EXPECT_EQ(j["result"]["data"], j["id"]);
        ++seen[j["id"].get<int>()];
    }
    // A lost answer would leave a 0 and a doubled one a 2; both lower the number of ones below
    // 500.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), count);
}

TEST(RpcTransport, TwoRequestsWithOneIdGetTwoAnswers)
{
    RpcHarness h(test_router());
    // Ids are not used to drop repeats: each request is answered even when another with the same
    // id is under way.
    h.send(req(R"("same")", "query", "test.echo", R"(,"input":1)"));
    h.send(req(R"("same")", "query", "test.echo", R"(,"input":2)"));
    h.wait_idle();
    EXPECT_EQ(h.wait_for(2).size(), 2u);
}
