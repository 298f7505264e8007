#pragma once
// A JDK is unpacked into a staging folder inside "java" and moved into place only once every entry
// was written, so an unpack that stops partway never leaves a JDK that looks installed. A failed
// unpack removes the staging folder; one a killed program left behind is removed before the next
// unpack and is never searched for a Java.
//
// An earlier JDK of the same name is moved aside whole (into the "replaced" folder inside "java")
// before the new one takes its place, and only then removed. Windows refuses to move a folder whose
// files are in use (a running game's java.exe, jvm.dll, lib/modules): the earlier JDK then stays
// as it was and the install fails, where removing it file by file would have taken what was not in
// use and left a JDK that still answers "-version" but no longer runs. What of a moved-aside JDK
// cannot be removed at once stays in the replaced folder until the next start.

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
// The folder inside "java" that earlier JDKs are moved into when a new one of their name comes.
inline constexpr std::string_view kJdkReplacedFolder = ".replaced";

// Whether an entry of "java" is one of the install's own folders (staging or replaced), never a
// JDK.
bool is_jdk_work_folder(const std::filesystem::path& entry);

// Unpacks the archive file (streamed, never read whole) into the staging folder, then moves each
// of its top-level entries into the java folder. An entry of the same name there is moved aside
// first and removed once the new one is in place; when it cannot be moved aside (on Windows: a
// file of it is in use) it stays as it was and the unpack fails with "JAVA_INSTALL_FAILED", saying
// so. The paths moved into place, in listing order. A failed unpack removes the staging folder
// with what it had written and puts nothing of it in place.
Expected<std::vector<std::filesystem::path>> unpack_jdk_into_place(const std::filesystem::path& archive,
                                                                   const std::filesystem::path& java_dir,
                                                                   const host::TargetPlatform& platform);

// Removes what earlier installs moved aside and could not remove then (a JDK in use by a game that
// has ended since). Every failure is ignored: what is still in use stays for the next time.
void remove_replaced_jdks(const std::filesystem::path& java_dir);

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
