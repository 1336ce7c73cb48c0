#pragma once
// Host commands that plugins offer to the page ("plugin:window|show"). Plugins register their
// handlers at set-up; the window shell looks a command up only after the capability check has
// granted it to the calling window and origin.

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "util/result.hpp"

namespace quorvel_lib::app {

class CommandRegistry {
public:
    // Args are the JSON object the page passed; the result is JSON, or an error text that the
    // page's call is rejected with.
    using Handler = std::function<Result<nlohmann::json>(nlohmann::json const& args)>;

    void add(std::string name, Handler handler)
    {
        std::lock_guard lock(mutex_);
        handlers_[std::move(name)] = std::move(handler);
    }

    // Null when no plugin offers the command.
    Handler find(std::string const& name) const
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(name);
        return it == handlers_.end() ? Handler {} : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
};

} // namespace quorvel_lib::app
