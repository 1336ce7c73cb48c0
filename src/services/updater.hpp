#pragma once
// The long-lived service of the start-up update check. It keeps a copy of the application
// handle for the check.

#include <memory>

#include "app/app.hpp"
#include "util/result.hpp"

namespace quorvel_lib::services {

class UpdaterService {
public:
    static Result<std::shared_ptr<UpdaterService>> register_in(app::AppHandle const&);

    explicit UpdaterService(app::AppHandle app) : app_(std::move(app)) { }
    app::AppHandle const& app() const { return app_; }

private:
    app::AppHandle app_;
};

} // namespace quorvel_lib::services
