#include "tools/e2e_host/page_session.hpp"

namespace quorvel_lib::e2e {

PageSessions::PageSessions(std::function<void()> page_replaced)
    : page_replaced_(std::move(page_replaced))
{
}

bool PageSessions::enter(std::string const& session)
{
    // Held until the old page's listeners are gone: a second request of the new page must not
    // register a listener that the change still in progress would drop.
    std::lock_guard switching(switching_);
    {
        std::lock_guard lock(mutex_);
        if (session.empty() || retired_.contains(session))
            return false;
        if (session == current_)
            return true;
        if (!current_.empty())
            retired_.insert(current_);
        current_ = session;
        queue_.clear();
    }
    arrived_.notify_all();
    // Outside the lock: dropping listeners takes the bus's lock, and the bus delivers here.
    page_replaced_();
    return true;
}

void PageSessions::deliver(std::uint64_t handler, nlohmann::json message)
{
    {
        std::lock_guard lock(mutex_);
        if (current_.empty())
            return;
        queue_.push_back({ next_seq_++, handler, std::move(message) });
    }
    arrived_.notify_all();
}

std::optional<nlohmann::json> PageSessions::collect(std::string const& session, std::uint64_t after, std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    if (session != current_)
        return std::nullopt;
    while (!queue_.empty() && queue_.front().seq <= after)
        queue_.pop_front();
    arrived_.wait_for(lock, wait, [&] { return closed_ || session != current_ || !queue_.empty(); });
    if (session != current_)
        return std::nullopt;
    auto batch = nlohmann::json::array();
    for (auto const& d : queue_)
        batch.push_back({ { "seq", d.seq }, { "handler", d.handler }, { "message", d.message } });
    return batch;
}

void PageSessions::close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    arrived_.notify_all();
}

} // namespace quorvel_lib::e2e
