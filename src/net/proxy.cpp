#include "net/proxy.hpp"

#include <cstdlib>
#include <string>

namespace hadrel::net {
namespace {

// The first of NAME and name that is set and not empty.
std::string first_set(const EnvLookup& env, const std::string& upper) {
    std::string lower = upper;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const std::string& name : {upper, lower}) {
        if (auto v = env(name.c_str()); v && !v->empty()) return *v;
    }
    return {};
}

}  // namespace

const std::string& ProxyConfig::for_scheme(std::string_view scheme) const { return scheme == "https" ? https : http; }

ProxyConfig read_proxy_config(const EnvLookup& env) {
    ProxyConfig c;
    const std::string all = first_set(env, "ALL_PROXY");
    c.http = env("REQUEST_METHOD") ? std::string() : first_set(env, "HTTP_PROXY");
    if (c.http.empty()) c.http = all;
    c.https = first_set(env, "HTTPS_PROXY");
    if (c.https.empty()) c.https = all;
    c.no_proxy = first_set(env, "NO_PROXY");
    return c;
}

ProxyConfig proxy_config_from_environment() {
    return read_proxy_config([](const char* name) -> std::optional<std::string> {
        if (const char* v = std::getenv(name)) return std::string(v);
        return std::nullopt;
    });
}

}  // namespace hadrel::net
