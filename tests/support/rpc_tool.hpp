#pragma once
// The real quorvel-rpc binary driven line by line against two loopback stand-ins: `cloud`
// answers at the service's public address (requests carry "accounts/<id>"), `own` is a
// self-hosted service named by an account's domain (no account segment). Both accounts are
// added through settings.add_account, the public one first, so it starts active.
//
// Tables of procedures run through run_rows(): each row scripts the answers of the requests it
// causes, checks every raw request (method, target, token, Keygen-Version) and an excerpt of
// the answer. Every test ends by checking that no token reached the tool's standard error.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"
#include "support/settings_file.hpp"
#include "support/stand_in.hpp"

namespace quorvel_test {

struct ToolAnswer {
    bool ok = false;
    nlohmann::json data; // the result, when ok
    int code = 0;        // the error's code, when not
    std::string message; // the error's message, when not
    std::string raw;     // the answer line as the tool wrote it
};

// One account in the tool's settings and where its requests must arrive.
struct ToolAccount {
    std::string name;
    std::string account_id;
    std::string token;
    StandIn* service = nullptr;
    std::string prefix; // the target's start: "/v1/accounts/<account_id>" or "/v1"
    std::string id;     // the settings id, known once added
};

// One request a procedure sends, relative to the account's prefix, and the scripted answer.
struct Exchange {
    std::string method;
    std::string target; // e.g. "/licenses/L1?x=1"
    Answer answer;
    bool keygen_version = true; // whether the request carries Keygen-Version
};

struct ProcedureRow {
    std::string kind;      // "query" or "mutation"
    std::string procedure; // e.g. "license.get_license"
    nlohmann::json input;
    std::vector<Exchange> exchanges;
    nlohmann::json excerpt; // what the answer must hold (objects: these members; else equal)
};

// True when `actual` holds everything `excerpt` names.
bool holds(nlohmann::json const& actual, nlohmann::json const& excerpt);

class RpcToolFixture : public ::testing::Test {
protected:
    StandIn cloud;
    StandIn own;
    TempDir dir;
    std::filesystem::path errors = dir.path() / "stderr.txt";
    std::unique_ptr<ChildProcess> tool;
    ToolAccount public_account { "cloud", "acc-cloud", "tok-cloud-7f3a91c2e5", &cloud, "/v1/accounts/acc-cloud", {} };
    ToolAccount self_hosted { "own", "acc-own", "tok-own-0b6d48aa13", &own, "/v1", {} };

    void SetUp() override;
    void TearDown() override;

    ToolAnswer call(std::string const& kind, std::string const& path, nlohmann::json const& input = nullptr);
    void switch_to(ToolAccount const& account);
    // Runs every row on the active account `account`, each on clean stand-ins.
    void run_rows(ToolAccount const& account, std::vector<ProcedureRow> const& rows);
    // Runs every row once on the public account and once on the self-hosted one.
    void run_on_both(std::vector<ProcedureRow> const& rows);
    std::string tool_errors() const { return read_text(errors); }

private:
    int next_id_ = 0;
};

} // namespace quorvel_test
