/*
 * Returns an argument value's texts as a list, wrapping a single text.
 */
#include "versions/record_parts.hpp"

namespace hadrel {

std::vector<std::string> ArgumentValue::texts() const {
    if (const auto* one = std::get_if<std::string>(&form)) return {*one};
    return std::get<std::vector<std::string>>(form);
}

}  // namespace hadrel
