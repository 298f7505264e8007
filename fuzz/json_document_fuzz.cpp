// Feeds arbitrary bytes to the document reader: reading must never crash, leak or misbehave,
// and whatever reads as a value must write and read back to the same value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/json.hpp"

namespace {

using namespace hadrel::json;

struct Entry {
    std::string name;
    std::uint32_t size = 0;
    std::optional<std::uint64_t> total;
    std::vector<std::string> tags;
    std::map<std::string, bool> flags;
    std::string path;
    static constexpr std::string_view json_name = "Entry";
    static constexpr auto json_fields() {
        return std::tuple{field("name", &Entry::name).also("entry_name"), field("size", &Entry::size),
                          field("total", &Entry::total),   field("tags", &Entry::tags),
                          field("flags", &Entry::flags),   field("path", &Entry::path).defaulted()};
    }
};

struct Rule {
    std::string action;
    static constexpr std::string_view json_name = "Rule";
    static constexpr bool json_array_form = false;
    static constexpr auto json_fields() { return std::tuple{field("action", &Rule::action)}; }
};

struct Either : TwoForm<std::string, Rule> {
    using TwoForm::TwoForm;
    static constexpr std::string_view json_name = "Either";
};

// Whether `read` is what writing `original` and reading it again must give: the same value, but
// null in place of each number that is not finite (the writer's form of those).
bool written_back(const Value& original, const Value& read) {
    if (const double* d = std::get_if<double>(&original.data); d && !std::isfinite(*d)) return read.is_null();
    if (const Array* items = original.as_array()) {
        const Array* again = read.as_array();
        if (!again || again->size() != items->size()) return false;
        for (std::size_t i = 0; i < items->size(); ++i)
            if (!written_back((*items)[i], (*again)[i])) return false;
        return true;
    }
    if (const Object* members = original.as_object()) {
        const Object* again = read.as_object();
        if (!again || again->size() != members->size()) return false;
        for (std::size_t i = 0; i < members->size(); ++i)
            if ((*members)[i].first != (*again)[i].first || !written_back((*members)[i].second, (*again)[i].second))
                return false;
        return true;
    }
    return original == read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    (void)read_document<Entry>(input);
    (void)read_document<std::vector<Either>>(input);

    if (auto v = parse_value(input, true)) {
        const std::string compact = write_compact(*v);
        auto again = parse_value(compact, true);
        if (!again || !written_back(*v, *again)) std::abort();
        (void)write_pretty(*v);
        (void)read_argument<Entry>(*v);
    }
    return 0;
}
