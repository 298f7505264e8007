#include "java/jdk_service.hpp"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "host/sha256.hpp"
#include "json/json.hpp"

namespace hadrel {
namespace {

// The parts of the service's release metadata that the install reads.
struct JdkPackageRecord {
    std::string checksum;
    std::optional<std::string> link;
    static constexpr std::string_view json_name = "JdkPackage";
    static constexpr auto json_fields() {
        return std::tuple{json::field("checksum", &JdkPackageRecord::checksum),
                          json::field("link", &JdkPackageRecord::link)};
    }
};
struct JdkBinary {
    JdkPackageRecord package;
    static constexpr std::string_view json_name = "JdkBinary";
    static constexpr auto json_fields() { return std::tuple{json::field("package", &JdkBinary::package)}; }
};
struct JdkRelease {
    JdkBinary binary;
    static constexpr std::string_view json_name = "JdkRelease";
    static constexpr auto json_fields() { return std::tuple{json::field("binary", &JdkRelease::binary)}; }
};

// The service names the architecture "x64"; both builds are x86-64.
constexpr std::string_view kArch = "x64";

LauncherError install_failed(std::string message) {
    return new_launcher_error(ErrorCode::java_install_failed, message);
}

bool is_sha256_text(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string jdk_metadata_url(std::string_view service, const host::TargetPlatform& platform, std::uint32_t major) {
    return fmt::format("{}/v3/assets/latest/{}/hotspot?architecture={}&image_type=jdk&os={}&vendor=eclipse", service,
                       major, kArch, platform.jdk_os);
}

Expected<JdkPackage> fetch_jdk_package(const net::HttpClient& client, std::string_view service,
                                       const host::TargetPlatform& platform, std::uint32_t major) {
    auto releases = client.get_json(jdk_metadata_url(service, platform, major), [](std::string_view body) {
        return json::read_document<std::vector<JdkRelease>>(body);
    });
    if (!releases) {
        if (releases.error().cancelled) return std::unexpected(launch_cancelled_error());
        return std::unexpected(
            install_failed(fmt::format("Не удалось получить сведения о выпуске JDK: {}", releases.error().text)));
    }
    if (releases->empty() || !is_sha256_text(releases->front().binary.package.checksum))
        return std::unexpected(install_failed("Служба JDK не сообщила контрольную сумму архива"));
    const JdkPackageRecord& package = releases->front().binary.package;
    if (!package.link || package.link->empty())
        return std::unexpected(install_failed("Служба JDK не сообщила адрес архива"));
    return JdkPackage{*package.link, lower(package.checksum)};
}

Expected<void> verify_jdk_archive(const std::filesystem::path& archive, std::string_view published_sha256) {
    auto hashed = file_sha256_hex(archive);
    if (!hashed) return std::unexpected(hashed.error());
    const std::string& actual = *hashed;
    if (actual != lower(published_sha256))
        return std::unexpected(install_failed(
            fmt::format("Контрольная сумма JDK не совпадает: ожидалось {}, получено {}", published_sha256, actual)));
    return {};
}

}  // namespace hadrel
