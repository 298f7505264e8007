#include "java/java.hpp"

#include "host/path_text.hpp"
#include "json/writer.hpp"

namespace hadrel {

JavaInfo to_java_info(JavaCandidate candidate) {
    return JavaInfo{host::path_to_utf8_lossy(candidate.executable), std::move(candidate.version), candidate.major};
}

std::optional<std::string> java_candidate_json(const JavaCandidate& candidate) {
    const auto executable = host::path_to_utf8(candidate.executable);
    if (!executable) return std::nullopt;
    json::Writer w(json::Layout::compact);
    w.begin_object();
    w.key("executable");
    w.string(*executable);
    w.key("version");
    w.string(candidate.version);
    w.key("major");
    w.u64(candidate.major);
    w.end_object();
    return w.take();
}

}  // namespace hadrel
