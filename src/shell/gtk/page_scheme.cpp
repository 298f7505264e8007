#include "shell/gtk/page_scheme.hpp"

#include <string>

#include "shell/gtk/owned_ref.hpp"
#include "shell/page_origin.hpp"

namespace hadrel::shell::gtk {
namespace {

void respond(WebKitURISchemeRequest* request, int status, std::string_view mime_type, std::span<const unsigned char> bytes) {
    ObjectRef<GInputStream> stream(bytes.empty() ? g_memory_input_stream_new()
                                                 : g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
    ObjectRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(bytes.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    const std::string type(mime_type);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Also as a header, so that the page's fetch() sees the type too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& assets = *static_cast<const AssetTable*>(user_data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<EmbeddedFile> file;
    if (uri && path && uri_has_origin(uri, kPageOrigin)) file = assets.find(path);
    if (!file) return respond(request, 404, "text/plain", {});
    respond(request, 200, file->mime_type, file->bytes);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const AssetTable& assets) {
    webkit_web_context_register_uri_scheme(context, kPageScheme, &serve, const_cast<AssetTable*>(&assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

}  // namespace hadrel::shell::gtk
