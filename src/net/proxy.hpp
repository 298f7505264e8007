#pragma once
// Which proxy a request goes through, from the environment. libcurl's own reading of these
// variables differs (it knows only the lower-case http_proxy, for one), so the client reads them
// here and hands libcurl the outcome.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hadrel::net {

struct ProxyConfig {
    std::string http;      // proxy for http:// requests; empty: none
    std::string https;     // proxy for https:// requests; empty: none
    std::string no_proxy;  // hosts reached directly, comma-separated as in NO_PROXY

    // The proxy for a request of this scheme ("http" or "https"), empty for none.
    const std::string& for_scheme(std::string_view scheme) const;

    friend bool operator==(const ProxyConfig&, const ProxyConfig&) = default;
};

// Looks one environment variable up; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// ALL_PROXY serves both schemes; HTTP_PROXY and HTTPS_PROXY override it for theirs; NO_PROXY lists
// the exceptions. Each name is tried upper-case first, then lower-case; an empty value counts as
// unset. HTTP_PROXY (either case) is ignored when REQUEST_METHOD is set: under CGI it would carry
// the caller's "Proxy:" header, letting whoever sent the request choose our proxy.
ProxyConfig read_proxy_config(const EnvLookup& env);
ProxyConfig proxy_config_from_environment();

}  // namespace hadrel::net
