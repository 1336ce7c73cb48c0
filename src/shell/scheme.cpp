/*
 * Serves the page's files from the embedded asset set under the console's own URI scheme.
 * register_page_scheme gives WebKit the callback and a pointer to the set; answer_request then
 * looks up the requested path and finishes the request with the bytes or with an error.
 */
#include "shell/scheme.hpp"

#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.hpp"
#include "util/log.hpp"

namespace quorvel_lib::shell {

namespace {

constexpr std::string_view target = "quorvel_lib::shell::scheme";

void answer_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto const& assets = *static_cast<context::EmbeddedAssetSet const*>(data);
    char const* path = webkit_uri_scheme_request_get_path(request);
    auto asset = assets.lookup(path ? path : "");
    if (!asset) {
        log::error(target, "The page's entry file could not be produced");
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "The page's entry file could not be produced"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    // The string stays on the heap until the last reference to the GBytes goes, because WebKit may
    // read the stream after this function has returned.
    auto* body = new std::string(std::move(asset->bytes));
    auto* bytes = g_bytes_new_with_free_func(body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    // Drops just the local reference, after the size has been read; the stream keeps its own.
    g_bytes_unref(bytes);
    webkit_uri_scheme_response_set_content_type(response.get(), std::string(asset->mime_type).c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

std::string page_address(std::string const& path)
{
    // One leading slash is dropped, so "/a.html" and "a.html" give the same address.
    return std::string(scheme_name) + "://" + scheme_host + "/" + (path.starts_with('/') ? path.substr(1) : path);
}

void register_page_scheme(WebKitWebContext* web_context, context::EmbeddedAssetSet const& assets)
{
    // The set is passed as a bare pointer without a destroy function, so it must outlive every
    // request.
    webkit_web_context_register_uri_scheme(web_context, scheme_name, answer_request, const_cast<context::EmbeddedAssetSet*>(&assets), nullptr);
    auto* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme_name);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme_name);
}

} // namespace quorvel_lib::shell
