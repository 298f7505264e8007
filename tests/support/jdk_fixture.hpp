#pragma once
// A loopback JDK service and a stand-in JDK for the install tests: the service's release metadata
// names the archive file and its checksum, as the real one does; the stand-in's bin/java answers "-version" with a version 21 line and runs the
// machine's own JVM for anything else.

#include <filesystem>
#include <string>
#include <string_view>

#include "host/linux/program_search.hpp"
#include "host/platform.hpp"
#include "java/jdk_service.hpp"
#include "support/archive_maker.hpp"
#include "support/fake_server.hpp"
#include "util/sha256.hpp"

namespace hadrel::testing {

inline constexpr std::string_view kStandInTop = "jdk-21.0.5+11";
inline constexpr std::string_view kStandInVersion = R"(openjdk version "21.0.5" 2024-10-15 LTS)";

// The stand-in JDK as the service would serve it; bin/java is stored without its execute bit,
// which the unpack has to give it.
inline std::string stand_in_jdk_archive(ArchiveFormat format = ArchiveFormat::tar_gz) {
    const auto real_java = host::resolve_program("java");
    const std::string top(kStandInTop);
    const std::string script = "#!/bin/sh\nif [ \"$1\" = \"-version\" ]; then\n  printf '%s\\n' '" +
                               std::string(kStandInVersion) + "' >&2\n  exit 0\nfi\nexec '" +
                               (real_java ? std::filesystem::canonical(*real_java).string() : "java") + "' \"$@\"\n";
    return make_archive(
        format, {folder_entry(top + "/"), folder_entry(top + "/bin/"), file_entry(top + "/bin/java", script, 0644),
                 file_entry(top + "/release", "JAVA_VERSION=\"21.0.5\"\n")});
}

// Release metadata naming the package at `link` with `checksum`.
inline std::string metadata_with_checksum(std::string_view checksum, std::string_view link) {
    return R"([{"binary":{"architecture":"x64","image_type":"jdk","os":"linux","package":{"checksum":")" +
           std::string(checksum) + R"(","link":")" + std::string(link) +
           R"(","size":1}},"release_name":"jdk-21.0.5+11"}])";
}

inline constexpr std::string_view kArchivePath = "/files/OpenJDK21U-jdk_x64_linux_hotspot_21.0.5_11.tar.gz";

inline std::string metadata_path() {
    const std::string url = jdk_metadata_url("", host::kLinux);
    return url.substr(0, url.find('?'));
}

// Serves `archive` at kArchivePath, with `metadata` as the release metadata.
inline void serve_jdk(FakeServer& server, std::string archive, std::string metadata) {
    server.on(std::string(kArchivePath), Reply{200, {}, std::move(archive)});
    server.on(metadata_path(), Reply{200, {{"Content-Type", "application/json"}}, std::move(metadata)});
}

// The archive with its own right checksum.
inline void serve_jdk(FakeServer& server, const std::string& archive) {
    serve_jdk(server, archive, metadata_with_checksum(sha256_hex(archive), server.url(kArchivePath)));
}

}  // namespace hadrel::testing
