#pragma once
// The JDK download service: its metadata of the latest release of one JDK major names the package
// of a platform and the SHA-256 the service publishes for it, against which the downloaded archive is
// checked before any of it is unpacked. The metadata is read first, so the package and its
// checksum belong to one release and a metadata failure costs no download.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "host/platform.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// The metadata of the latest release of JDK `major` for the platform.
std::string jdk_metadata_url(std::string_view service, const host::TargetPlatform& platform, std::uint32_t major);

// The package one release's metadata names.
struct JdkPackage {
    std::string url;     // where the archive is
    std::string sha256;  // its published checksum, lower case
};

// "JAVA_INSTALL_FAILED" when the metadata cannot be fetched or names no package URL or no SHA-256;
// "CANCELLED" when the client's stop token ended the request.
Expected<JdkPackage> fetch_jdk_package(const net::HttpClient& client, std::string_view service,
                                       const host::TargetPlatform& platform, std::uint32_t major);

// "JAVA_INSTALL_FAILED" unless the SHA-256 of the archive file is the published one; the file is
// read piece by piece. "IO_ERROR" when it cannot be read.
Expected<void> verify_jdk_archive(const std::filesystem::path& archive, std::string_view published_sha256);

}  // namespace hadrel
