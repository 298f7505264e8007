#pragma once
// A loopback JDK service and stand-in JDKs for the install tests: the service's release metadata
// names the archive file and its checksum, as the real one does; a stand-in's bin/java answers
// "-version" with its release's line and runs the machine's own JVM for anything else.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/file_io.hpp"
#include "host/linux/program_search.hpp"
#include "host/platform.hpp"
#include "host/sha256.hpp"
#include "java/jdk_service.hpp"
#include "support/archive_maker.hpp"
#include "support/fake_server.hpp"
#include "support/host_under_test.hpp"

namespace hadrel::testing {

// One Temurin release as the service names it: the archive's top folder, the first line its java
// answers to "-version", and where the service keeps the archive.
struct StandInJdk {
    std::uint32_t major;
    std::string_view top;
    std::string_view version;
    std::string_view release;        // the service's `release_name`
    std::string_view archive_path;   // path of the package `link` on the fake service
};

inline constexpr StandInJdk kJdk21{21, "jdk-21.0.5+11", R"(openjdk version "21.0.5" 2024-10-15 LTS)", "jdk-21.0.5+11",
                                   "/files/OpenJDK21U-jdk_x64_linux_hotspot_21.0.5_11.tar.gz"};
inline constexpr StandInJdk kJdk25{25, "jdk-25.0.1+8", R"(openjdk version "25.0.1" 2025-10-21 LTS)", "jdk-25.0.1+8",
                                   "/files/OpenJDK25U-jdk_x64_linux_hotspot_25.0.1_8.tar.gz"};

inline constexpr std::string_view kStandInTop = kJdk21.top;
inline constexpr std::string_view kStandInVersion = kJdk21.version;
inline constexpr std::string_view kArchivePath = kJdk21.archive_path;

// The stand-in JDK as the service would serve it; bin/java is stored without its execute bit,
// which the unpack has to give it. `answers` is the release whose "-version" line bin/java prints
// (a service that hands out an older release than asked for).
inline std::string stand_in_jdk_archive(ArchiveFormat format = ArchiveFormat::tar_gz, const StandInJdk& jdk = kJdk21,
                                        const StandInJdk* answers = nullptr) {
    const auto real_java = host::resolve_program("java");
    const std::string top(jdk.top);
    const std::string script = "#!/bin/sh\nif [ \"$1\" = \"-version\" ]; then\n  printf '%s\\n' '" +
                               std::string(answers ? answers->version : jdk.version) + "' >&2\n  exit 0\nfi\nexec '" +
                               (real_java ? std::filesystem::canonical(*real_java).string() : "java") + "' \"$@\"\n";
    return make_archive(format, {folder_entry(top + "/"), folder_entry(top + "/bin/"),
                                 file_entry(top + "/bin/java", script, 0644),
                                 file_entry(top + "/release", "JAVA_VERSION=\"" + std::string(jdk.version.substr(17, 6)) +
                                                                   "\"\n")});
}

// The stand-in JDK of the platform under test (support/host_under_test.hpp): the tar.gz above for
// Linux; for Windows a zip whose bin/java.exe is the stand-in java.exe, told by the file
// "java-version.txt" beside it which "-version" line to print.
inline std::string host_jdk_archive(const StandInJdk& jdk = kJdk21) {
    if (!host_is_windows()) return stand_in_jdk_archive(ArchiveFormat::tar_gz, jdk);
    const auto exe = host::read_file(stand_in_java_exe());
    EXPECT_TRUE(exe) << stand_in_java_exe();
    const std::string top(jdk.top);
    return make_archive(ArchiveFormat::zip_deflated,
                        {folder_entry(top + "/"), folder_entry(top + "/bin/"),
                         file_entry(top + "/bin/java.exe", exe.value_or("")),
                         file_entry(top + "/bin/java-version.txt", std::string(jdk.version) + "\n"),
                         file_entry(top + "/release", "JAVA_VERSION=\"" + std::string(jdk.version.substr(17, 6)) + "\"\n")});
}

// Release metadata naming the package at `link` with `checksum`, in the shape the service sends
// (one release, newest first; only `binary.package` is read).
inline std::string metadata_with_checksum(std::string_view checksum, std::string_view link,
                                          const StandInJdk& jdk = kJdk21) {
    const std::string name(jdk.archive_path.substr(jdk.archive_path.rfind('/') + 1));
    return R"([{"binary":{"architecture":"x64","download_count":1,"heap_size":"normal","image_type":"jdk",)"
           R"("jvm_impl":"hotspot","os":")" + std::string(host_platform().jdk_os) + R"(","package":{"checksum":")" +
           std::string(checksum) + R"(","checksum_link":")" + std::string(link) + R"(.sha256.txt","download_count":1,)"
           R"("link":")" + std::string(link) + R"(","metadata_link":")" + std::string(link) + R"(.json","name":")" + name +
           R"(","signature_link":")" + std::string(link) + R"(.sig","size":1},"project":"jdk",)"
           R"("updated_at":"2025-01-01T00:00:00Z"},"release_name":")" + std::string(jdk.release) +
           R"(","vendor":"eclipse","version":{"major":)" + std::to_string(jdk.major) + R"(}}])";
}

inline std::string metadata_path(std::uint32_t major = 21) {
    const std::string url = jdk_metadata_url("", host_platform(), major);
    return url.substr(0, url.find('?'));
}

// Serves `archive` at the release's archive path, with `metadata` as the metadata of its major.
inline void serve_jdk(FakeServer& server, std::string archive, std::string metadata, const StandInJdk& jdk = kJdk21) {
    server.on(std::string(jdk.archive_path), Reply{200, {}, std::move(archive)});
    server.on(metadata_path(jdk.major), Reply{200, {{"Content-Type", "application/json"}}, std::move(metadata)});
}

// The archive with its own right checksum.
inline void serve_jdk(FakeServer& server, const std::string& archive, const StandInJdk& jdk = kJdk21) {
    serve_jdk(server, archive, metadata_with_checksum(sha256_hex(archive), server.url(jdk.archive_path), jdk), jdk);
}

}  // namespace hadrel::testing
