// Native round trip of the in-process bus: request event, transport, router, a trivial
// procedure, answer event.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "api/router.hpp"
#include "api/rpc_transport.hpp"
#include "app/app.hpp"

using namespace quorvel_lib;

namespace {

// Returns its input unchanged, so the measured time is almost wholly that of the bridge.
Result<std::string, api::RpcError> echo(api::Context&, std::string id) { return id; }

// An app with one procedure and a running count of its answers. The count only grows, so waiting
// for a total works whatever order the answers come in.
struct Bench {
    std::unique_ptr<app::AppHandle> app;
    std::mutex mutex;
    std::condition_variable cv;
    std::size_t answered = 0;

    Bench()
    {
        api::RouterFragment f;
        f.query("echo", &echo);
        api::Router router;
        // The prefix is joined to the fragment's name, which makes the path bench.echo used in
        // send.
        router.merge("bench.", f);
        app::ApplicationBuilder builder;
        builder.plugin(api::rpc_transport::plugin(std::make_shared<api::Router const>(std::move(router)),
            [](app::AppHandle h) { return api::Context { std::move(h) }; }));
        app = std::make_unique<app::AppHandle>(builder.build({}).value());
        app->bus().listen(std::string(api::rpc_transport::response_event), [this](std::string_view) {
            std::lock_guard lock(mutex);
            ++answered;
            cv.notify_all();
        });
    }

    // The number goes into the JSON text unescaped, which is fine for digits: i = 7 gives id "7"
    // and input "7".
    void send(std::size_t i)
    {
        auto id = std::to_string(i);
        (void)app->bus().emit(api::rpc_transport::request_event,
            R"({"id":")" + id + R"(","method":"query","params":{"path":"bench.echo","input":")" + id + R"("}})");
    }

    // Waits for a total since construction, not for request n itself, and returns at once if the
    // total is already reached.
    void wait_answered(std::size_t n)
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return answered >= n; });
    }
};

void BM_RoundTripOneAtATime(benchmark::State& state)
{
    Bench b;
    std::size_t i = 0;
    for (auto _ : state) {
        b.send(i);
        // The increment comes before the wait: after request 0 it waits for a total of 1, so
        // nothing is in flight when the next one goes out.
        b.wait_answered(++i);
    }
    state.SetItemsProcessed(static_cast<int64_t>(i));
}
BENCHMARK(BM_RoundTripOneAtATime)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// 10,000 requests with at most 1,000 in flight; every one must be answered exactly once.
void BM_TenThousandWithThousandInFlight(benchmark::State& state)
{
    constexpr std::size_t total = 10'000;
    constexpr std::size_t window = 1'000;
    for (auto _ : state) {
        // A new bench for each iteration starts the count at zero, which the window arithmetic
        // relies on; building it is part of the time.
        Bench b;
        for (std::size_t sent = 0; sent < total; ++sent) {
            // At sent = 1,000 this waits for 1 answer, leaving at most 999 open before the next
            // send makes it 1,000.
            if (sent >= window)
                b.wait_answered(sent - window + 1);
            b.send(sent);
        }
        b.wait_answered(total);
        if (b.answered != total)
            state.SkipWithError("answer count mismatch");
    }
    // Counted per request, so five iterations report 50,000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_TenThousandWithThousandInFlight)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
