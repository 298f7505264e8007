#pragma once
// The install profile of a Forge or NeoForge installer ("install_profile.json" in the jar): the
// libraries its processing steps need, the named values those steps take (`data`), and the steps
// themselves (`processors`), each a Java program run from a library jar. The install keeps the
// fields the client side needs, together with where the installer jar was put, as
// "modloader-install.json" in the instance folder.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "json/json.hpp"
#include "versions/record_parts.hpp"

namespace hadrel {

inline constexpr std::string_view kLoaderInstallFileName = "modloader-install.json";

// One named value: what it is on the client and on the server.
struct InstallDataEntry {
    std::optional<std::string> client;
    std::optional<std::string> server;

    static constexpr std::string_view json_name = "InstallDataEntry";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("client", &InstallDataEntry::client), field("server", &InstallDataEntry::server)};
    }
    friend bool operator==(const InstallDataEntry&, const InstallDataEntry&) = default;
};

// One processing step: `jar` and `classpath` are Maven descriptors of install-profile libraries;
// `outputs` maps a file to its SHA-1, both sides written like arguments; a step without `sides`
// runs on both sides.
struct InstallProcessor {
    std::string jar;
    std::vector<std::string> classpath;
    std::vector<std::string> args;
    std::map<std::string, std::string> outputs;
    std::optional<std::vector<std::string>> sides;

    static constexpr std::string_view json_name = "InstallProcessor";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("jar", &InstallProcessor::jar), field("classpath", &InstallProcessor::classpath).defaulted(),
                          field("args", &InstallProcessor::args).defaulted(),
                          field("outputs", &InstallProcessor::outputs).defaulted(),
                          field("sides", &InstallProcessor::sides)};
    }
    friend bool operator==(const InstallProcessor&, const InstallProcessor&) = default;
};

struct InstallProfile {
    std::vector<Library> libraries;
    std::map<std::string, InstallDataEntry> data;
    std::vector<InstallProcessor> processors;

    static constexpr std::string_view json_name = "InstallProfile";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("libraries", &InstallProfile::libraries).defaulted(),
                          field("data", &InstallProfile::data).defaulted(),
                          field("processors", &InstallProfile::processors).defaulted()};
    }
    friend bool operator==(const InstallProfile&, const InstallProfile&) = default;
};

// What the install keeps: the installer jar's Maven path under the libraries folder and its
// SHA-1 (the launch uses the jar only while it still has it), and the profile.
struct LoaderInstallRecord {
    std::string installer;
    std::string installerSha1;
    InstallProfile profile;

    static constexpr std::string_view json_name = "LoaderInstallRecord";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("installer", &LoaderInstallRecord::installer),
                          field("installerSha1", &LoaderInstallRecord::installerSha1),
                          field("profile", &LoaderInstallRecord::profile)};
    }
    friend bool operator==(const LoaderInstallRecord&, const LoaderInstallRecord&) = default;
};

// True when the step runs on the client: no `sides`, or "client" among them.
bool runs_on_client(const InstallProcessor& processor);

json::Result<InstallProfile> read_install_profile(std::string_view text);
json::Result<LoaderInstallRecord> read_loader_install_record(std::string_view text);
std::string write_loader_install_record(const LoaderInstallRecord& record);

// The instance's "modloader-install.json"; none when there is no such file. A file that cannot be
// read is "IO_ERROR", one that is not the record "PARSE_ERROR".
Expected<std::optional<LoaderInstallRecord>> read_instance_install_record(const std::filesystem::path& instance_folder);

}  // namespace hadrel
