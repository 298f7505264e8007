#pragma once
// The nested records of a version record and of a loader profile: the two argument lists with
// their plain and conditional entries, the rules that guard arguments and libraries, and the
// library entries with their download artifacts. Only the data and its JSON forms live here; what
// a rule means, and how a library becomes a download, is the launch's business.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/json.hpp"

namespace hadrel {

// One downloadable file. `path` is the empty text when the source gives none.
struct DownloadArtifact {
    std::string path;
    std::string url;
    std::string sha1;
    std::uint64_t size = 0;

    static constexpr std::string_view json_name = "DownloadArtifact";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("path", &DownloadArtifact::path).defaulted(), field("url", &DownloadArtifact::url),
                          field("sha1", &DownloadArtifact::sha1), field("size", &DownloadArtifact::size)};
    }
    friend bool operator==(const DownloadArtifact&, const DownloadArtifact&) = default;
};

// The operating-system condition of a rule; every field optional.
struct OsRule {
    std::optional<std::string> name;
    std::optional<std::string> arch;
    std::optional<std::string> version;

    static constexpr std::string_view json_name = "OsRule";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("name", &OsRule::name), field("arch", &OsRule::arch),
                          field("version", &OsRule::version)};
    }
    friend bool operator==(const OsRule&, const OsRule&) = default;
};

// One condition of a conditional argument or of a library. `action` is kept as written ("allow",
// "disallow", or anything else: it is not checked here).
struct Rule {
    std::string action;
    std::optional<OsRule> os;
    std::optional<std::map<std::string, bool>> features;

    static constexpr std::string_view json_name = "Rule";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("action", &Rule::action), field("os", &Rule::os), field("features", &Rule::features)};
    }
    friend bool operator==(const Rule&, const Rule&) = default;
};

// The value of a conditional argument: one text (first form) or a list of texts (second form).
// A list stays a list when written, also with one element or none.
struct ArgumentValue : json::TwoForm<std::string, std::vector<std::string>> {
    using TwoForm::TwoForm;
    static constexpr std::string_view json_name = "ArgumentValue";

    // The texts it holds, in order: the one text, or the list.
    std::vector<std::string> texts() const;
};

// The conditional form of an argument entry. It has no array form: an array is never an argument.
struct ConditionalArgument {
    std::vector<Rule> rules;
    ArgumentValue value;

    static constexpr std::string_view json_name = "Conditional";
    static constexpr bool json_array_form = false;
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("rules", &ConditionalArgument::rules), field("value", &ConditionalArgument::value)};
    }
    friend bool operator==(const ConditionalArgument&, const ConditionalArgument&) = default;
};

// One entry of an argument list: a plain text (first form) or a conditional entry (second form).
// An entry that fits neither fails with "data did not match any variant of untagged enum Argument".
struct Argument : json::TwoForm<std::string, ConditionalArgument> {
    using Conditional = ConditionalArgument;
    using TwoForm::TwoForm;
    static constexpr std::string_view json_name = "Argument";

    // The plain text, or nullptr for a conditional entry.
    const std::string* text() const { return std::get_if<std::string>(&form); }
    // The conditional entry, or nullptr for a plain text.
    const Conditional* conditional() const { return std::get_if<Conditional>(&form); }
};

// The game's and the Java virtual machine's argument lists of a version.
struct Arguments {
    std::vector<Argument> game;
    std::vector<Argument> jvm;

    static constexpr std::string_view json_name = "Arguments";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("game", &Arguments::game), field("jvm", &Arguments::jvm)};
    }
    friend bool operator==(const Arguments&, const Arguments&) = default;
};

// The files of a library: its own file and its natives files by classifier key.
struct LibraryDownloads {
    std::optional<DownloadArtifact> artifact;
    std::optional<std::map<std::string, DownloadArtifact>> classifiers;

    static constexpr std::string_view json_name = "LibraryDownloads";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("artifact", &LibraryDownloads::artifact),
                          field("classifiers", &LibraryDownloads::classifiers)};
    }
    friend bool operator==(const LibraryDownloads&, const LibraryDownloads&) = default;
};

// One library of a version or of a loader profile. `name` is a Maven coordinate
// (group:artifact:version[:classifier]); `url`, `sha1` and `size` describe the repository file of
// entries whose `downloads` gives no artifact. `natives` maps an operating-system name to the
// classifier key of its natives file (which may hold "${arch}").
struct Library {
    std::string name;
    std::optional<LibraryDownloads> downloads;
    std::optional<std::map<std::string, std::string>> natives;
    std::optional<std::vector<Rule>> rules;
    std::optional<std::string> url;
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;

    static constexpr std::string_view json_name = "Library";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("name", &Library::name),   field("downloads", &Library::downloads),
                          field("natives", &Library::natives), field("rules", &Library::rules),
                          field("url", &Library::url),     field("sha1", &Library::sha1),
                          field("size", &Library::size)};
    }
    friend bool operator==(const Library&, const Library&) = default;
};

}  // namespace hadrel
