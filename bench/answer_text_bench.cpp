// The page's answer for a 100-licence page: written straight to text, next to the JSON tree
// built and then dumped, which gives the same bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api/handlers/license/records.hpp"
#include "records/text_writer.hpp"

using namespace quorvel_lib;
using api::handlers::license::LicenseResponse;

namespace {

// Each record differs only in the digits taken from i, and the bases keep their width fixed: i = 7
// gives an id ending in 100000000007 and the key number 100007, so for the 100 records neither
// field changes length. The optional fields and nested metadata are filled so that both writers
// have them to write.
std::vector<LicenseResponse> hundred_licences()
{
    std::vector<LicenseResponse> out;
    for (int i = 0; i < 100; ++i) {
        LicenseResponse r;
        r.id = "3f1c2a9e-0000-4000-8000-" + std::to_string(100000000000 + i);
        r.key = "KEY-" + std::to_string(100000 + i) + "-ABCDEF-123456";
        r.name = "Licence " + std::to_string(i);
        r.expiry = "2026-03-01T12:00:00.500+00:00";
        r.status = "ACTIVE";
        r.uses = i;
        r.max_machines = 5;
        r.max_cores = 16;
        r.max_users = 3;
        r.is_protected = true;
        r.suspended = false;
        r.permissions = std::vector<std::string> { "license.read", "license.validate", "machine.create", "machine.delete" };
        r.policy = "pol";
        r.metadata = records::JsonObject { nlohmann::json { { "tier", "gold" }, { "seats", 3 }, { "notes", { { "a", 1 } } } } };
        r.account_id = "acct";
        r.product_id = "prod";
        r.owner_id = "user-" + std::to_string(i);
        out.push_back(std::move(r));
    }
    return out;
}

void BM_AnswerThroughTree(benchmark::State& state)
{
    // Built before the loop, so only the tree, its dump and their release are timed.
    auto licences = hundred_licences();
    for (auto _ : state)
        benchmark::DoNotOptimize(records::write(licences).dump());
}
BENCHMARK(BM_AnswerThroughTree)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AnswerStraightToText(benchmark::State& state)
{
    auto licences = hundred_licences();
    for (auto _ : state) {
        // A fresh string each time keeps the buffer's growth in the measured cost, as dump() on
        // the other side also returns a new string.
        std::string text;
        if (!records::write_text(licences, text))
            state.SkipWithError("not written");
        benchmark::DoNotOptimize(text);
    }
}
// Same unit and repetitions as the tree benchmark, so the aggregate rows compare directly.
BENCHMARK(BM_AnswerStraightToText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
