#include "instances/instance_dir_name.hpp"

#include <cstdint>

#include "util/safe_path.hpp"
#include "util/unicode.hpp"

namespace hadrel {
namespace {

// An ill-formed byte sequence (a negative value) does not stay.
bool stays(std::int32_t c) { return c == '-' || unicode::is_letter_or_number(c); }

}  // namespace

std::string instance_dir_name(std::string_view name) {
    std::string id;
    id.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const unicode::Decoded decoded = unicode::decode_next(name, i);
        if (stays(decoded.code_point))
            id.append(name.substr(i, decoded.end - i));
        else
            id += '_';
        i = decoded.end;
    }
    // An id holds no "." or blank, so only the bare device name can occur.
    if (is_windows_device_name(id)) id += '_';
    return id;
}

std::string default_loader() { return "vanilla"; }

}  // namespace hadrel
