#include "client/http.hpp"

#include <curl/curl.h>
#include <fmt/core.h>

#include <memory>
#include <mutex>

#include <strings.h>

namespace quorvel_lib::client {

using api::ServiceError;
using api::ServiceErrorKind;

namespace {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderSlist = std::unique_ptr<curl_slist, ListDeleter>;

void global_init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    static_cast<HttpResponse*>(user)->body.append(data, size * count);
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto* response = static_cast<HttpResponse*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // A new status line (after an interim 1xx answer) starts the header set afresh.
    if (line.substr(0, 5) == "HTTP/") {
        response->headers.clear();
        return size * count;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return size * count;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    response->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return size * count;
}

ServiceError client_error(std::string text) { return ServiceError::with_text(ServiceErrorKind::HttpClient, std::move(text)); }

}

std::string_view method_name(Method m)
{
    switch (m) {
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    case Method::Patch: return "PATCH";
    case Method::Delete: return "DELETE";
    }
    return "GET";
}

std::optional<std::string> HttpResponse::content_type() const
{
    for (auto const& [name, value] : headers)
        if (name.size() == 12 && strncasecmp(name.c_str(), "content-type", 12) == 0)
            return value;
    return std::nullopt;
}

Result<HttpResponse, ServiceError> perform(HttpRequest const& request)
{
    global_init();
    Easy easy(curl_easy_init());
    if (!easy)
        return fail(ServiceError::with_text(ServiceErrorKind::Unexpected, "Failed to build HTTP client: curl_easy_init failed"));
    CURL* h = easy.get();

    HeaderSlist headers;
    for (auto const& [name, value] : request.headers) {
        // "Name;" is curl's spelling of a header sent with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (!next)
            return fail(ServiceError::with_text(ServiceErrorKind::Unexpected, "Failed to build HTTP client: out of memory"));
        (void)headers.release();
        headers.reset(next);
    }
    auto suppress = [&](char const* line) {
        curl_slist* next = curl_slist_append(headers.get(), line);
        if (next) {
            (void)headers.release();
            headers.reset(next);
        }
    };
    // curl adds "Expect: 100-continue" to larger bodies, and a form Content-Type to every POST;
    // the service gets neither unless the caller set it.
    if (request.body)
        suppress("Expect:");
    bool has_content_type = false;
    for (auto const& [name, value] : request.headers)
        has_content_type = has_content_type || strcasecmp(name.c_str(), "Content-Type") == 0;
    if (!has_content_type && request.method != Method::Get)
        suppress("Content-Type:");

    HttpResponse response;
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(request_time_limit).count()));
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);
    switch (request.method) {
    case Method::Get: curl_easy_setopt(h, CURLOPT_HTTPGET, 1L); break;
    case Method::Post: curl_easy_setopt(h, CURLOPT_POST, 1L); break;
    case Method::Patch: curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PATCH"); break;
    case Method::Delete: curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    }
    if (request.body) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    } else if (request.method == Method::Post) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    }

    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // Neither the URL nor a header goes into the text: the token must never reach it.
        std::string why = curl_easy_strerror(rc);
        if (error_buffer[0] != '\0' && rc != CURLE_URL_MALFORMAT)
            why += fmt::format(" ({})", error_buffer);
        return fail(client_error(fmt::format("error sending request: {}", why)));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}

} // namespace quorvel_lib::client
