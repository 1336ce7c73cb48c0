#pragma once
// The event bus between the page and the native side: listeners subscribe by event name from
// any source; an emit reaches every listener of that name, on the emitting thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quorvel_lib::app {

class EventBus {
public:
    using Listener = std::function<void(std::string_view payload)>;

    std::uint64_t listen(std::string event, Listener);
    void unlisten(std::uint64_t id);
    // The payload is JSON text. Fails only when a listener refuses delivery.
    Result<void> emit(std::string_view event, std::string_view payload) const;

private:
    struct Entry {
        std::uint64_t id;
        std::string event;
        std::shared_ptr<Listener> listener;
    };
    mutable std::shared_mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t next_id_ = 1;
};

} // namespace quorvel_lib::app
