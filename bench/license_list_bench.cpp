// license.list_licenses of a 100-licence page through the router against the loopback
// stand-in, next to a bare libcurl GET of the same document in the same run; the procedure
// alone without the bridge, the client alone, and the decoding of that document alone (with the
// tree parse it replaced beside it). Prints the ratio of the two round trips at the end.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <map>

#include "api/handlers/license/rest_client.hpp"
#include "api/routes.hpp"
#include "api/rpc_transport.hpp"
#include "app/app.hpp"
#include "support/stand_in.hpp"
#include "util/json_view.hpp"

#include <condition_variable>
#include <mutex>

using namespace quorvel_lib;
using nlohmann::json;

namespace {

// Builds the service's list answer with n resources. It carries links, nulls and relationships
// besides the plain attributes, so a reader must get past them as well as pick out values. The
// count in meta is n, the same as the length of data.
json page_of_licences(int n)
{
    json data = json::array();
    for (int i = 0; i < n; ++i) {
        json attributes = { { "name", "Licence " + std::to_string(i) }, { "key", "KEY-" + std::to_string(100000 + i) + "-ABCDEF-123456" },
            { "expiry", "2026-03-01T12:00:00.500Z" }, { "status", "ACTIVE" }, { "uses", i }, { "maxMachines", 5 }, { "maxCores", 16 },
            { "maxUses", nullptr }, { "maxProcesses", nullptr }, { "maxUsers", 3 }, { "protected", true }, { "suspended", false },
            { "permissions", { "license.read", "license.validate", "machine.create", "machine.delete" } },
            { "metadata", { { "tier", "gold" }, { "seats", 3 }, { "notes", { { "a", 1 } } } } },
            { "created", "2025-01-01T00:00:00.000Z" }, { "updated", "2025-02-01T00:00:00.000Z" }, { "lastValidated", nullptr } };
        // One relationship: a link plus a type and id pair. The group below has null data and
        // machines has only links, so the page holds all three forms.
        auto rel = [](char const* type, std::string id) { return json { { "links", { { "related", "/x" } } }, { "data", { { "type", type }, { "id", id } } } }; };
        json relationships = { { "account", rel("accounts", "acct") }, { "product", rel("products", "prod") }, { "policy", rel("policies", "pol") },
            { "group", { { "data", nullptr } } }, { "owner", rel("users", "user-" + std::to_string(i)) }, { "machines", { { "links", { { "related", "/m" } } } } } };
        // The twelve-digit base keeps ids at one width: i = 42 ends in 100000000042.
        json resource = quorvel_test::license_resource("3f1c2a9e-0000-4000-8000-" + std::to_string(100000000000 + i), attributes, relationships);
        resource["links"] = { { "self", "/v1/licenses/x" } };
        data.push_back(resource);
    }
    return { { "data", data }, { "links", { { "self", "/v1/licenses?page[size]=100" } } }, { "meta", { { "count", n } } } };
}

// The console's bridge over the console's router, keeping only the latest answer.
struct Fixture {
    // Member order matters: the document must exist before the constructor body hands it to the
    // service, and scope refers to service, so it is declared later and destroyed earlier.
    quorvel_test::StandIn service;
    std::string document = page_of_licences(100).dump();
    std::unique_ptr<quorvel_test::ConfigScope> scope;
    std::unique_ptr<app::AppHandle> app;
    std::mutex mutex;
    std::condition_variable cv;
    // Total answers since construction, guarded by mutex together with last_answer.
    size_t answered = 0;
    std::string last_answer;

    Fixture()
    {
        // The default answer is this one document, so the benchmarks sharing the fixture read the
        // same bytes.
        service.set_default(quorvel_test::Answer::text(200, document, "application/vnd.api+json"));
        scope = std::make_unique<quorvel_test::ConfigScope>(service);
        app::ApplicationBuilder builder;
        builder.plugin(api::rpc_transport::plugin(std::make_shared<api::Router const>(api::create_rpc_router()),
            [](app::AppHandle h) { return api::Context { std::move(h) }; }));
        app = std::make_unique<app::AppHandle>(builder.build({}).value());
        // The listener captures this, so the fixture must stay at one address while the app can
        // still emit.
        app->bus().listen(std::string(api::rpc_transport::response_event), [this](std::string_view payload) {
            std::lock_guard lock(mutex);
            last_answer = payload;
            ++answered;
            cv.notify_all();
        });
    }

    // Sends one request and blocks until another answer has arrived. Answers are matched by count
    // and not by id, so only one call may be under way at a time; with two, either could return
    // the other's answer. The wait has no timeout.
    std::string call(std::string const& request)
    {
        size_t before;
        {
            // The count is read before the emit. Were it read afterwards, an answer that came
            // during the emit would already be included and the wait below would never end.
            std::lock_guard lock(mutex);
            before = answered;
        }
        (void)app->bus().emit(api::rpc_transport::request_event, request);
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return answered > before; });
        return last_answer;
    }
};

// Built on first use and shared by the benchmarks, so its set-up cost falls before the timed
// loops, which take the reference first.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// libcurl's write callback. A return value other than size * n makes libcurl abort the transfer
// with a write error, and the body may come in several pieces, hence the append.
size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// Times the whole way from request text to answer text, including the wake-up of the waiting
// thread and the copy of the answer that call returns.
void BM_ListThroughRouter(benchmark::State& state)
{
    auto& f = fixture();
    std::string request = R"({"id":"b","method":"query","params":{"path":"license.list_licenses","input":{"page_size":100}}})";
    size_t bytes = 0;
    for (auto _ : state) {
        auto answer = f.call(request);
        bytes += answer.size();
        // A failed procedure still produces an answer, so arrival alone proves nothing; the type
        // member in the text is checked.
        if (answer.find(R"("type":"response")") == std::string::npos)
            state.SkipWithError("procedure failed");
    }
    // Mean answer size: 10 iterations totalling 500,000 bytes report 50,000.
    state.counters["answer_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_BareCurlGet(benchmark::State& state)
{
    auto& f = fixture();
    // The brackets of page[size] are percent-encoded as %5B and %5D.
    std::string url = f.service.url() + "/v1/licenses?page%5Bsize%5D=100";
    for (auto _ : state) {
        std::string body;
        // A new easy handle for each iteration starts with an empty connection cache, so the time
        // includes connecting to the loopback service.
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        // Keeps libcurl from using signals, which do not mix well with a process that has several
        // threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // The size check catches a GET that succeeds with another body than the page, which would
        // make the baseline meaningless.
        if (curl_easy_perform(h) != CURLE_OK || body.size() != f.document.size())
            state.SkipWithError("GET failed");
        curl_easy_cleanup(h);
    }
}

// The licence client alone, without the bridge.
void BM_ClientOnly(benchmark::State& state)
{
    auto& f = fixture();
    (void)f;
    api::handlers::license::LicenseListOptions options;
    options.page_size = 100;
    for (auto _ : state) {
        // Obtained inside the loop, so the cost of getting the client counts too.
        auto client = api::handlers::license::keygen_admin::LicenseClient::current();
        auto list = client->list_licenses(options);
        // Checks the record count as well as success, since an empty or short list would look
        // fast.
        if (!list || list->size() != 100)
            state.SkipWithError("list failed");
    }
}

// The procedure itself (client, records, answer text), without the bridge around it.
void BM_ProcedureOnly(benchmark::State& state)
{
    auto& f = fixture();
    // Router creation and the lookup by name happen once, outside the timing; the loop holds only
    // the context, the call and the release of its outcome.
    auto router = api::create_rpc_router();
    auto const* procedure = router.find(api::ProcedureKind::Query, "license.list_licenses");
    json input = { { "page_size", 100 } };
    for (auto _ : state) {
        api::Context ctx { *f.app };
        auto outcome = procedure->call(ctx, input);
        if (!outcome)
            state.SkipWithError("procedure failed");
        benchmark::DoNotOptimize(outcome);
    }
}
// Real time is used because the procedure waits for the service, and waiting hardly shows in CPU
// time.
BENCHMARK(BM_ProcedureOnly)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Covers the parse, the decoding into licence data and the conversion to the page's records, but
// neither network nor answer text. Subtracting the parse-only time gives roughly the cost of the
// last two steps.
void BM_DecodeHundredLicences(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        auto document = util::JsonDocument::parse(f.document);
        auto list = api::handlers::license::keygen_admin::decode_license_list(document.value().root());
        std::vector<api::handlers::license::LicenseResponse> out;
        for (auto& data : list.value())
            out.push_back(api::handlers::license::LicenseResponse::from(api::handlers::license::keygen_admin::to_record(std::move(data))));
        benchmark::DoNotOptimize(out);
    }
}

// The JSON parse alone, the floor under the decode.
void BM_ParseOnly(benchmark::State& state)
{
    // Parses the same string as the tree benchmark below, so the two differ only in the parser.
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(util::JsonDocument::parse(f.document));
}

// The same parse into a tree, as every answer was read before.
void BM_TreeParseOnly(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(f.document));
}
BENCHMARK(BM_TreeParseOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Interleaved so that both round trips see the same machine conditions.
BENCHMARK(BM_BareCurlGet)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
// The reporter looks this function up by name, as it does BM_BareCurlGet. Renaming either one
// without changing Finalize silently drops the ratio line.
BENCHMARK(BM_ListThroughRouter)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClientOnly)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeHundredLicences)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the usual console table while remembering medians, then adds the comparisons once all
// runs are in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The library hands over the runs in groups. Only rows whose aggregate is the median are kept,
    // so a benchmark without repetitions leaves no entry. The key is the bare function name,
    // without the suffixes for repetitions or real time.
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (auto const& run : runs)
            if (run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        // The base class finishes its own output first, so the summary follows the table.
        ConsoleReporter::Finalize();
        auto bare = medians_.find("BM_BareCurlGet");
        auto router = medians_.find("BM_ListThroughRouter");
        // Both medians must be present, as a filter may leave one out, and the divisor must be
        // above zero. Both benchmarks report microseconds, so the units cancel: 900 over 750
        // prints 1.200.
        if (bare != medians_.end() && router != medians_.end() && bare->second > 0)
            std::printf("\nlist_licenses through the router / bare GET (medians): %.3f (goal < 1.5)\n", router->second / bare->second);
        // The stored median is in the unit the benchmark was registered with, here microseconds,
        // so 250 prints as 0.250 ms. Changing that unit would make this division wrong.
        if (auto decode = medians_.find("BM_DecodeHundredLicences"); decode != medians_.end())
            std::printf("decode of 100 licences (median): %.3f ms (goal < 0.3 ms)\n", decode->second / 1000.0);
    }

private:
    // Adjusted real time of the median row, by function name; a later row of the same name
    // replaces the earlier one.
    std::map<std::string, double> medians_;
};

}

int main(int argc, char** argv)
{
    // Called before any benchmark builds the fixture, because global initialisation should come
    // before other threads use libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    // Passed explicitly below, since the default reporter would not collect the medians.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
