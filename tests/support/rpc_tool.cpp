#include "support/rpc_tool.hpp"

namespace quorvel_test {

using nlohmann::json;

// Recurses along the excerpt, so extra object members in the actual value are ignored at any
// depth: {"a":1} is held by {"a":1,"b":2}. Arrays must match in length and order, so [1] is not
// held by [1,2], though objects inside them may still be partial.
bool holds(json const& actual, json const& excerpt)
{
    if (excerpt.is_object()) {
        if (!actual.is_object())
            return false;
        for (auto const& [key, value] : excerpt.items())
            if (!actual.contains(key) || !holds(actual[key], value))
                return false;
        return true;
    }
    if (excerpt.is_array()) {
        if (!actual.is_array() || actual.size() != excerpt.size())
            return false;
        for (size_t i = 0; i < excerpt.size(); ++i)
            if (!holds(actual[i], excerpt[i]))
                return false;
        return true;
    }
    return actual == excerpt;
}

void RpcToolFixture::SetUp()
{
    tool = std::make_unique<ChildProcess>(std::vector<std::string> { QUORVEL_RPC_TOOL, "--data-dir", (dir.path() / "data").string(),
                                              "--machine-id", "rpc-flow-machine", "--public-api-url", cloud.url() },
        errors);
    ASSERT_TRUE(tool->running());
    // The order matters: the public account goes first because the check below expects the first
    // one added to be active.
    for (auto* account : { &public_account, &self_hosted }) {
        std::string domain = account == &self_hosted ? own.url() : "";
        auto added = call("mutation", "settings.add_account",
            { { "name", account->name }, { "account_id", account->account_id }, { "token", account->token }, { "domain", domain } });
        ASSERT_TRUE(added.ok) << added.message;
    }
    auto listed = call("query", "settings.get_accounts");
    ASSERT_TRUE(listed.ok) << listed.message;
    // The settings ids come from the tool, so entries are matched by name; an account missing from
    // the list keeps an empty id and fails the assertions below.
    for (auto const& entry : listed.data)
        for (auto* account : { &public_account, &self_hosted })
            if (entry["name"] == account->name)
                account->id = entry["id"];
    ASSERT_FALSE(public_account.id.empty());
    ASSERT_FALSE(self_hosted.id.empty());
    auto active = call("query", "settings.get_active_account");
    ASSERT_EQ(active.data["id"], public_account.id) << "the first account added is the active one";
    // Adding accounts asks nothing of the service.
    EXPECT_EQ(cloud.count() + own.count(), 0u);
}

void RpcToolFixture::TearDown()
{
    if (!tool)
        return;
    // End of input is what tells the tool to finish. Without it, read_line() would block on a tool
    // still waiting for requests.
    tool->close_input();
    EXPECT_EQ(tool->read_line(), "") << "standard output holds only answers";
    EXPECT_EQ(tool->wait(), 0);
    // Read only after wait(), when the tool can write no more to the file.
    auto log = tool_errors();
    for (auto const* account : { &public_account, &self_hosted })
        EXPECT_EQ(log.find(account->token), std::string::npos) << account->token << " on standard error:\n" << log;
}

ToolAnswer RpcToolFixture::call(std::string const& kind, std::string const& path, json const& input)
{
    // Ids run 1, 2, 3 within a test, so an answer left over from an earlier request shows up as a
    // mismatch.
    int id = ++next_id_;
    json request = { { "jsonrpc", "2.0" }, { "id", id }, { "method", kind }, { "params", { { "path", path }, { "input", input } } } };
    tool->write_line(request.dump());
    std::string line = tool->read_line();
    // Parsing without exceptions turns a malformed line, or the empty one at end of output, into a
    // discarded value that is reported below with the tool's error output.
    auto answer = json::parse(line, nullptr, false);
    ToolAnswer out;
    out.raw = line;
    if (answer.is_discarded() || !answer.contains("result")) {
        ADD_FAILURE() << path << ": no answer from quorvel-rpc: " << line << "\n" << tool_errors();
        return out;
    }
    EXPECT_EQ(answer["id"], id) << path;
    auto const& result = answer["result"];
    if (result.value("type", "") == "response") {
        out.ok = true;
        out.data = result["data"];
    } else {
        out.code = result["data"].value("code", 0);
        out.message = result["data"].value("message", "");
    }
    return out;
}

void RpcToolFixture::switch_to(ToolAccount const& account)
{
    // The "account_id" sent here is the settings id found in SetUp(), not the account's own
    // account_id field.
    auto switched = call("mutation", "settings.switch_account", { { "account_id", account.id } });
    ASSERT_TRUE(switched.ok) << switched.message;
    ASSERT_EQ(switched.data["message"], "Account switched successfully");
}

// The account must already be active, since nothing here switches to it. A failed ASSERT skips the
// remaining rows, while a failed EXPECT lets them run.
void RpcToolFixture::run_rows(ToolAccount const& account, std::vector<ProcedureRow> const& rows)
{
    StandIn& other = account.service == &cloud ? own : cloud;
    for (auto const& row : rows) {
        std::string label = account.name + " " + row.procedure + " " + row.input.dump();
        SCOPED_TRACE(label);
        cloud.clear();
        own.clear();
        // Answers are queued before the call because call() blocks until the tool replies, and the
        // tool may need them to do so.
        for (auto const& exchange : row.exchanges)
            account.service->enqueue(exchange.answer);

        auto answer = call(row.kind, row.procedure, row.input);
        ASSERT_TRUE(answer.ok) << answer.code << " " << answer.message;
        EXPECT_TRUE(holds(answer.data, row.excerpt)) << "answer: " << answer.data.dump() << "\nexpected to hold: " << row.excerpt.dump();

        auto sent = account.service->requests();
        // Equal sizes keep the index into row.exchanges valid in the loop below.
        ASSERT_EQ(sent.size(), row.exchanges.size());
        EXPECT_EQ(other.count(), 0u) << "a request reached the other account's service";
        for (size_t i = 0; i < sent.size(); ++i) {
            auto const& expected = row.exchanges[i];
            EXPECT_EQ(sent[i].method, expected.method) << "request " << i;
            // For the public account, "/licenses/L1" is expected as
            // "/v1/accounts/acc-cloud/licenses/L1"; for the self-hosted one, as "/v1/licenses/L1".
            EXPECT_EQ(sent[i].target, account.prefix + expected.target) << "request " << i;
            EXPECT_EQ(sent[i].header("Authorization"), "Bearer " + account.token) << "request " << i;
            EXPECT_EQ(sent[i].header("Accept"), "application/vnd.api+json") << "request " << i;
            if (expected.keygen_version)
                EXPECT_EQ(sent[i].header("Keygen-Version"), "1.7") << "request " << i;
            else
                EXPECT_FALSE(sent[i].has_header("Keygen-Version")) << "request " << i;
        }
    }
}

// Needs the public account active on entry, as SetUp() leaves it, and ends with the self-hosted
// one active.
void RpcToolFixture::run_on_both(std::vector<ProcedureRow> const& rows)
{
    run_rows(public_account, rows);
    switch_to(self_hosted);
    run_rows(self_hosted, rows);
}

} // namespace quorvel_test
