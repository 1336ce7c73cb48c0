#include "app/event_bus.hpp"

#include <algorithm>
#include <mutex>

namespace quorvel_lib::app {

std::uint64_t EventBus::listen(std::string event, Listener listener)
{
    std::unique_lock lock(mutex_);
    auto id = next_id_++;
    entries_.push_back({ id, std::move(event), std::make_shared<Listener>(std::move(listener)) });
    return id;
}

void EventBus::unlisten(std::uint64_t id)
{
    std::unique_lock lock(mutex_);
    std::erase_if(entries_, [id](Entry const& e) { return e.id == id; });
}

Result<void> EventBus::emit(std::string_view event, std::string_view payload) const
{
    // Listeners run outside the lock so that one may listen or emit in turn.
    std::vector<std::shared_ptr<Listener>> targets;
    {
        std::shared_lock lock(mutex_);
        for (auto const& e : entries_)
            if (e.event == event)
                targets.push_back(e.listener);
    }
    for (auto const& listener : targets)
        (*listener)(payload);
    return {};
}

} // namespace quorvel_lib::app
