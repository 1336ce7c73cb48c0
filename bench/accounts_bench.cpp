// The cost of the stored accounts: one account mutation (read, encrypt, atomic save with its
// fsyncs) and listing 100 stored accounts, in the service and through the procedure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "api/routes.hpp"
#include "services/account.hpp"
#include "services/factory.hpp"
#include "services/store.hpp"

using namespace quorvel_lib;

namespace {

struct Setup {
    std::filesystem::path dir;
    std::unique_ptr<app::AppHandle> app;
    std::shared_ptr<services::AccountService> accounts;
    std::vector<std::string> ids;

    explicit Setup(int count)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        platform::RuntimeEnvironment env;
        env.data_dir = dir;
        env.machine_id = "bench-machine";
        app = std::make_unique<app::AppHandle>(env);
        if (!services::factory::initialize_services(*app))
            std::abort();
        accounts = app->try_state<services::AccountService>();
        for (int i = 0; i < count; ++i)
            ids.push_back(accounts->add_account({ "Account " + std::to_string(i), "acc-" + std::to_string(i), "token-" + std::to_string(i), "" }).value());
    }
    ~Setup() { std::filesystem::remove_all(dir); }
};

// Per-iteration times, so the median of single operations is reported, not only the mean.
void report_median(benchmark::State& state, std::vector<double>& micros)
{
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
}

template<class F>
void timed(benchmark::State& state, F&& f)
{
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        f();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    report_median(state, micros);
}

// Switching is the mutation the user makes most: two writes of the whole file.
void BM_SwitchAccount(benchmark::State& state)
{
    Setup s(static_cast<int>(state.range(0)));
    size_t i = 0;
    timed(state, [&] { benchmark::DoNotOptimize(s.accounts->switch_account(s.ids[i++ % s.ids.size()]).value()); });
}
BENCHMARK(BM_SwitchAccount)->Arg(2)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Adding an account to a store that already has an active one: exactly one encrypted write.
void BM_AddAccount(benchmark::State& state)
{
    Setup s(1);
    timed(state, [&] { benchmark::DoNotOptimize(s.accounts->add_account({ "n", "acc", "tok", "" }).value()); });
}
BENCHMARK(BM_AddAccount)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetAccounts100(benchmark::State& state)
{
    Setup s(100);
    timed(state, [&] { benchmark::DoNotOptimize(s.accounts->get_accounts()); });
}
BENCHMARK(BM_GetAccounts100)->Unit(benchmark::kMicrosecond);

// The same through the procedure: input read, service, masking and the JSON result.
void BM_GetAccounts100Procedure(benchmark::State& state)
{
    Setup s(100);
    auto router = api::create_rpc_router();
    auto const* procedure = router.find(api::ProcedureKind::Query, "settings.get_accounts");
    api::Context ctx { *s.app };
    timed(state, [&] { benchmark::DoNotOptimize(procedure->call(ctx, nullptr).value().json); });
}
BENCHMARK(BM_GetAccounts100Procedure)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
