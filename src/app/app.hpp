#pragma once
// The application handle that procedures and services reach everything through: the managed
// state (one shared pointer per service type), the event bus and the runtime environment.
// Copies are cheap and refer to the same application.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/commands.hpp"
#include "app/event_bus.hpp"
#include "platform/environment.hpp"
#include "util/result.hpp"

namespace quorvel_lib::app {

class ManagedState {
public:
    template<class T>
    void manage(std::shared_ptr<T> value)
    {
        std::lock_guard lock(mutex_);
        entries_[std::type_index(typeid(T))] = std::move(value);
    }
    // Null when nothing of that type is managed.
    template<class T>
    std::shared_ptr<T> get() const
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(std::type_index(typeid(T)));
        return it == entries_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> entries_;
};

class AppHandle {
public:
    explicit AppHandle(platform::RuntimeEnvironment env);

    EventBus& bus() const { return inner_->bus; }
    CommandRegistry& commands() const { return inner_->commands; }
    ManagedState& state() const { return inner_->state; }
    platform::RuntimeEnvironment const& env() const { return inner_->env; }

    template<class T>
    void manage(std::shared_ptr<T> value) const { inner_->state.manage(std::move(value)); }
    template<class T>
    std::shared_ptr<T> try_state() const { return inner_->state.get<T>(); }

private:
    struct Inner {
        EventBus bus;
        CommandRegistry commands;
        ManagedState state;
        platform::RuntimeEnvironment env;
    };
    std::shared_ptr<Inner> inner_;
};

// A shell plugin: a name, a set-up hook run once when the application starts (where it
// registers its host commands), and scripts the window shell adds to the page before any of
// the page's own scripts run.
struct Plugin {
    std::string name;
    std::function<Result<void>(AppHandle const&)> setup;
    std::vector<std::string> page_scripts = {};
};

using SetupHook = std::function<Result<void>(AppHandle const&)>;

// Installs plugins in order, then runs the set-up hook once. The window shell drives the same
// builder before entering its event loop; headless tools use it as it is.
class ApplicationBuilder {
public:
    ApplicationBuilder& plugin(Plugin p)
    {
        plugins_.push_back(std::move(p));
        return *this;
    }
    ApplicationBuilder& setup(SetupHook hook)
    {
        setup_ = std::move(hook);
        return *this;
    }

    // Builds the handle and runs every plugin's set-up; the set-up hook runs separately
    // through run_setup() so that a shell can create its windows in between.
    Result<AppHandle> build(platform::RuntimeEnvironment env);
    // The plugins' set-up alone, in order, for a handle made beforehand (a shell that starts
    // loading its page before the plugins are set up); the first failure ends it.
    Result<void> set_up_plugins(AppHandle const&);
    Result<void> run_setup(AppHandle const&);

    std::vector<Plugin> const& plugins() const { return plugins_; }

private:
    std::vector<Plugin> plugins_;
    SetupHook setup_;
};

} // namespace quorvel_lib::app
