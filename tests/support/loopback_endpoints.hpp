#pragma once
// Every service endpoint pointed at one loopback fake, so that no test can reach a public host
// through an endpoint it did not think of (a launch on a machine without a new enough Java asks
// the JDK service, a mod loader asks its maven). A test then points single services elsewhere.

#include <string>

#include <fmt/format.h>

#include "host/endpoints.hpp"

namespace hadrel::testing {

inline host::ServiceEndpoints loopback_endpoints(const std::string& base) {
    return {.game_meta = base,
            .game_assets = base,
            .jdk = base,
            .vc_redist = base,
            .fabric_meta = base,
            .forge_maven = base,
            .neoforge_maven = base,
            .modrinth_api = base};
}

// The same as the JSON of an `--endpoints` file, every key named.
inline std::string endpoints_file_text(const host::ServiceEndpoints& e) {
    return fmt::format(R"({{"gameMeta":"{}","gameAssets":"{}","jdk":"{}","vcRedist":"{}","fabricMeta":"{}",)"
                       R"("forgeMaven":"{}","neoforgeMaven":"{}","modrinthApi":"{}"}})",
                       e.game_meta, e.game_assets, e.jdk, e.vc_redist, e.fabric_meta, e.forge_maven, e.neoforge_maven,
                       e.modrinth_api);
}

}  // namespace hadrel::testing
