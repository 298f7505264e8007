#include "state/startup.hpp"

namespace hadrel {

net::HttpClient program_http_client(std::optional<std::chrono::milliseconds> stall_limit) {
    return net::HttpClient::with_connect_timeout(net::kConnectTimeout)
        .with_stall_limit(stall_limit.value_or(net::kStallLimit));
}

}  // namespace hadrel
