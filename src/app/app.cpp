#include "app/app.hpp"

namespace quorvel_lib::app {

AppHandle::AppHandle(platform::RuntimeEnvironment env)
    : inner_(std::make_shared<Inner>())
{
    inner_->env = std::move(env);
}

Result<AppHandle> ApplicationBuilder::build(platform::RuntimeEnvironment env)
{
    AppHandle handle(std::move(env));
    TRY(set_up_plugins(handle));
    return handle;
}

Result<void> ApplicationBuilder::set_up_plugins(AppHandle const& handle)
{
    for (auto const& p : plugins_) {
        if (!p.setup)
            continue;
        if (auto r = p.setup(handle); !r)
            return fail(std::move(r).error().context("Failed to set up plugin " + p.name));
    }
    return {};
}

Result<void> ApplicationBuilder::run_setup(AppHandle const& handle)
{
    if (!setup_)
        return {};
    auto hook = std::move(setup_);
    setup_ = nullptr;
    return hook(handle);
}

} // namespace quorvel_lib::app
