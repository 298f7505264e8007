#pragma once
// A JDK is unpacked into a staging folder inside "java" and moved into place only once every entry
// was written, so an unpack that stops partway never leaves a JDK that looks installed. A failed
// unpack removes the staging folder; one a killed program left behind is removed before the next
// unpack and is never searched for a Java.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "host/platform.hpp"
#include "java/java.hpp"

namespace hadrel {

// The staging folder's name inside "java".
inline constexpr std::string_view kJdkStagingFolder = ".unpacking";

bool is_jdk_staging_folder(const std::filesystem::path& entry);

// Unpacks the archive file (streamed, never read whole) into the staging folder, then moves each
// of its top-level entries into the java folder, replacing one of the same name. The paths moved
// into place, in listing order. A failed unpack removes the staging folder with what it had
// written and puts nothing in place.
Expected<std::vector<std::filesystem::path>> unpack_jdk_into_place(const std::filesystem::path& archive,
                                                                   const std::filesystem::path& java_dir,
                                                                   const host::TargetPlatform& platform);

// The folder's bin/java when it answers with at least the required major; every problem counts as
// none.
std::optional<JavaCandidate> probe_jdk_folder(const std::filesystem::path& folder, std::uint32_t required_major,
                                              const host::TargetPlatform& platform,
                                              std::chrono::milliseconds probe_limit);

// The first of these unpacked folders whose bin/java answers, whatever its major: the caller tells
// a JDK too old for its need from one that holds no java at all.
std::optional<JavaCandidate> find_unpacked_java(const std::vector<std::filesystem::path>& folders,
                                                const host::TargetPlatform& platform,
                                                std::chrono::milliseconds probe_limit);

}  // namespace hadrel
