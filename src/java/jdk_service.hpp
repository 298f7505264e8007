#pragma once
// The JDK download service: where the JDK 21 package of a platform is, and the SHA-256 that the
// service publishes for it, against which the downloaded archive is checked before any of it is
// unpacked.

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "host/platform.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// The latest JDK 21 package for the platform (the service answers with a redirect to the file).
std::string jdk_download_url(std::string_view service, const host::TargetPlatform& platform);
// The same release's metadata, which carries the package's checksum.
std::string jdk_metadata_url(std::string_view service, const host::TargetPlatform& platform);

// The published SHA-256 in lower case. "JAVA_INSTALL_FAILED" when it cannot be fetched or the
// answer holds none.
Expected<std::string> fetch_jdk_checksum(const net::HttpClient& client, std::string_view service,
                                         const host::TargetPlatform& platform);

// "JAVA_INSTALL_FAILED" unless the archive's SHA-256 is the published one.
Expected<void> verify_jdk_archive(std::string_view archive, std::string_view published_sha256);

}  // namespace hadrel
