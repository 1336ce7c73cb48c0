/*
 * Sends HTTP POSTs through libcurl and runs queued jobs on one background thread. push starts that
 * thread with the first job; the thread then takes jobs off the front and runs each with the mutex
 * released. That mutex, in the shared State, guards the job list and the busy and closed flags,
 * from which flush and close tell whether work is left. Once close has run, push drops what it is
 * given.
 */
#include "crash/http.hpp"

#include <curl/curl.h>

#include <memory>

namespace quorvel_lib::crash::http {

namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

size_t append_body(char* data, size_t size, size_t count, void* out)
{
    auto* body = static_cast<std::string*>(out);
    // Answers are short acknowledgements; a runaway one is cut off rather than kept.
    if (body->size() < 64 * 1024)
        body->append(data, size * count);
    // Reporting fewer bytes than were offered would make libcurl abort the transfer, so dropped
    // data counts as taken too.
    return size * count;
}

}

Result<Response> post(std::string const& url, std::vector<std::string> const& headers, std::string const& body, std::chrono::seconds timeout)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return fail("Failed to create an HTTP client");
    std::unique_ptr<curl_slist, SlistDeleter> list;
    for (auto const& h : headers)
        list.reset(curl_slist_append(list.release(), h.c_str()));
    Response response;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // libcurl does not copy the body, which has to live until curl_easy_perform returns; the
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response.body);
    CURLcode rc = curl_easy_perform(curl.get());
    if (rc != CURLE_OK)
        return fail(std::string("Failed to send: ") + curl_easy_strerror(rc));
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

SendQueue::~SendQueue() { close(std::chrono::milliseconds(0)); }

void SendQueue::push(Job job)
{
    std::lock_guard lock(state_->mutex);
    if (state_->closed)
        return;
    state_->jobs.push_back(std::move(job));
    if (!worker_.joinable())
        worker_ = std::thread(work, state_);
    state_->wake.notify_one();
}

bool SendQueue::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, timeout, [this] { return state_->jobs.empty() && !state_->busy; });
}

void SendQueue::close(std::chrono::milliseconds timeout)
{
    flush(timeout);
    bool idle;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        state_->jobs.clear();
        // An idle worker has nothing left but to wake and leave, so joining it is quick. A busy
        // one is detached and may finish its job after the queue is gone, so jobs must own what
        // they use.
        idle = !state_->busy;
        state_->wake.notify_all();
    }
    if (!worker_.joinable())
        return;
    // A send in progress is bounded by its own time-out; the caller is not held for it.
    if (idle)
        worker_.join();
    else
        worker_.detach();
}

void SendQueue::work(std::shared_ptr<State> s)
{
    std::unique_lock lock(s->mutex);
    while (true) {
        s->wake.wait(lock, [&] { return s->closed || !s->jobs.empty(); });
        if (s->closed && s->jobs.empty())
            break;
        Job job = std::move(s->jobs.front());
        s->jobs.pop_front();
        // busy is set in the same locked stretch that takes the job off, so flush cannot see an
        // empty list and no work while that job has yet to run.
        s->busy = true;
        lock.unlock();
        job();
        lock.lock();
        s->busy = false;
        if (s->jobs.empty())
            s->idle.notify_all();
    }
    s->idle.notify_all();
}

} // namespace quorvel_lib::crash::http
