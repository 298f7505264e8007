#include "json/value.hpp"

namespace hadrel::json {

const Value* Value::find(std::string_view key) const {
    const Object* object = as_object();
    if (!object) return nullptr;
    const Value* found = nullptr;
    for (const auto& [k, v] : *object)
        if (k == key) found = &v;
    return found;
}

}  // namespace hadrel::json
