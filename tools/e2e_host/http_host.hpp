#pragma once
// The loopback HTTP server of the browser test host: the embedded page (with the bridge and the
// plugins' page scripts put in front of the page's own scripts), host-command calls through the
// same capability check as the window, the long poll for events and the recorded log.
//
//   GET  /<anything>            the embedded page files, index.html for client-side routes
//   POST /__e2e/invoke          {session, cmd, args} -> {ok, value} | {ok: false, error}
//   GET  /__e2e/events          ?session=&after= -> [{seq, handler, message}] (long poll)
//   GET  /__e2e/log             the recorder's snapshot
//
// Only 127.0.0.1 is bound, and only requests that name this host and port are answered, so a
// page of any other origin can neither call a command nor read an answer.

#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "context/assets.hpp"
#include "tools/e2e_host/recorder.hpp"
#include "util/result.hpp"

namespace quorvel_lib::e2e {

class HttpHost {
public:
    // page_scripts: run in the page after the bridge, in this order.
    HttpHost(app::AppHandle app, context::EmbeddedAssetSet const& assets, std::vector<std::string> page_scripts,
        std::shared_ptr<Recorder> recorder);
    ~HttpHost();

    // Binds 127.0.0.1:port (0 picks a free one) and serves on a thread of its own.
    Result<int> start(int port);
    void stop();

    std::string origin() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The entry page with the scripts put first into its head.
std::string with_scripts(std::string html, std::vector<std::string> const& scripts);

} // namespace quorvel_lib::e2e
