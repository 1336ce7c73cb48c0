/*
 * Fetches one address into memory under a size cap and decides which addresses may be contacted at
 * all. http_get checks the address, sets up a curl handle and runs it; curl hands the body piece
 * by piece to on_body, which shares a Transfer with http_get through the user pointer. on_body
 * stops a transfer by returning 0 for a chunk. The flags it leaves in Transfer let http_get tell a
 * body over the cap, an answer other than 200 and a transport failure apart once curl_easy_perform
 * has returned.
 */
#include "updater/http.hpp"

#include <curl/curl.h>
#include <memory>

#include "build_config.hpp"

namespace quorvel_lib::updater {

namespace {

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlUrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

constexpr long connect_timeout_seconds = 30;
// A download that stalls below this rate for the period is abandoned.
constexpr long low_speed_bytes = 1;
constexpr long low_speed_seconds = 60;

// The pointers are borrowed: all three objects live in http_get's frame and must outlast
// curl_easy_perform.
struct Transfer {
    CURL* curl;
    FetchOptions const* options;
    HttpResponse* response;
    bool over_cap = false;
    bool checked_status = false;
    std::optional<std::uint64_t> total;
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    size_t length = size * count;
    // The headers are complete once body data arrives, so the status and the announced length are
    // read on the first chunk only. The length is -1 when the host gave none, which leaves total
    // empty.
    if (!t.checked_status) {
        t.checked_status = true;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.response->status);
        curl_off_t announced = -1;
        if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0)
            t.total = static_cast<std::uint64_t>(announced);
        // Refuses on the announced length before anything is stored. This comes before the status
        // test, so an oversized error page also counts as over the cap.
        if (t.total && *t.total > t.options->max_body_bytes) {
            t.over_cap = true;
            return 0;
        }
    }
    // An error page is of no use to the updater: stop reading it.
    if (t.response->status != 200)
        return 0;
    // Needed even after the check above, because the host may announce no length. With a cap of
    // 1048576 and 1048000 bytes held, a chunk of 1000 would make 1049000, so it is dropped whole;
    // a body of exactly the cap passes.
    if (t.response->body.size() + length > t.options->max_body_bytes) {
        t.over_cap = true;
        return 0;
    }
    t.response->body.insert(t.response->body.end(), data, data + length);
    if (t.options->on_chunk)
        t.options->on_chunk(length, t.total);
    return length;
}

}

Result<void> check_transport(std::string_view url)
{
    std::unique_ptr<CURLU, CurlUrlFree> parsed(curl_url());
    // With flags 0 curl guesses no scheme, so an address without one fails here. The copy gives
    // curl the terminating null that a string_view lacks.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return fail("Invalid update address");
    auto part = [&](CURLUPart which) {
        char* value = nullptr;
        std::string out;
        // curl allocates the part's text, so it is copied and then freed. A missing part becomes
        // an empty string, which matches none of the comparisons below.
        if (curl_url_get(parsed.get(), which, &value, 0) == CURLUE_OK && value)
            out = value;
        curl_free(value);
        return out;
    };
    auto scheme = part(CURLUPART_SCHEME);
    if (scheme == "https")
        return {};
    auto host = part(CURLUPART_HOST);
    if (scheme == "http" && (host == "127.0.0.1" || host == "[::1]" || host == "localhost"))
        return {};
    return fail("Update addresses must use https");
}

Result<HttpResponse> http_get(std::string const& url, FetchOptions const& options)
{
    TRY(check_transport(url));
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        return fail("Could not create an HTTP client");
    HttpResponse response;
    Transfer transfer { curl.get(), &options, &response, false, false, std::nullopt };
    char error_text[CURL_ERROR_SIZE] = {};
    auto* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect comes back as its 3xx status, so the address that passed check_transport is the
    // only one requested.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl's timeouts from using signals, which would affect the whole process when other
    // threads are running.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect_timeout_seconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, low_speed_bytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, low_speed_seconds);
    if (options.total_timeout_seconds)
        curl_easy_setopt(c, CURLOPT_TIMEOUT, *options.total_timeout_seconds);
    auto agent = std::string(build_config::package_name) + "/" + build_config::version;
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

    CURLcode code = curl_easy_perform(c);
    // Tested first because both of on_body's early stops surface as CURLE_WRITE_ERROR; only the
    // flag tells them apart.
    if (transfer.over_cap)
        return fail("The answer is larger than the limit of " + std::to_string(options.max_body_bytes) + " bytes");
    // No chunk arrived, as with a 204, so on_body never read the status.
    if (!transfer.checked_status)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    // Stopping a non-200 body early is our own doing, not a transport failure.
    if (code == CURLE_WRITE_ERROR && response.status != 200)
        return response;
    if (code != CURLE_OK)
        return fail(std::string(error_text[0] ? error_text : curl_easy_strerror(code)));
    return response;
}

} // namespace quorvel_lib::updater
