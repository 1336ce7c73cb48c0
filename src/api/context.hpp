#pragma once

#include "app/app.hpp"

namespace quorvel_lib::api {

// The per-request context of every procedure: only the application handle, through which a
// procedure reaches the long-lived services.
struct Context {
    app::AppHandle app;
};

} // namespace quorvel_lib::api
