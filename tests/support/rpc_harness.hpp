#pragma once
// An application with the RPC transport over a given router, and a collector of the answer
// events, for driving the bridge exactly as the page does.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "api/router.hpp"
#include "api/rpc_transport.hpp"
#include "app/app.hpp"

namespace quorvel_test {

class RpcHarness {
public:
    explicit RpcHarness(quorvel_lib::api::Router router, quorvel_lib::platform::RuntimeEnvironment env = {})
    {
        using namespace quorvel_lib;
        app::ApplicationBuilder builder;
        builder.plugin(api::rpc_transport::plugin(std::make_shared<api::Router const>(std::move(router)),
            [](app::AppHandle h) { return api::Context { std::move(h) }; }));
        auto built = builder.build(std::move(env));
        app_ = std::make_unique<app::AppHandle>(std::move(built.value()));
        app_->bus().listen(std::string(api::rpc_transport::response_event), [this](std::string_view payload) {
            std::lock_guard lock(mutex_);
            answers_.emplace_back(payload);
            arrived_.notify_all();
        });
    }

    quorvel_lib::app::AppHandle const& app() const { return *app_; }

    void send(std::string const& payload) { (void)app_->bus().emit(quorvel_lib::api::rpc_transport::request_event, payload); }

    // Waits for at least n answers (or a generous limit, so a missing answer fails the test
    // instead of hanging it).
    std::vector<std::string> wait_for(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return answers_.size() >= n; });
        return answers_;
    }

    // Sends one request and returns its answer text.
    std::string call(std::string const& payload)
    {
        size_t before = wait_for(0).size();
        send(payload);
        auto all = wait_for(before + 1);
        return all.size() > before ? all[before] : std::string();
    }

    void wait_idle() { app_->try_state<quorvel_lib::api::rpc_transport::InFlight>()->wait_idle(); }

private:
    std::unique_ptr<quorvel_lib::app::AppHandle> app_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> answers_;
};

} // namespace quorvel_test
