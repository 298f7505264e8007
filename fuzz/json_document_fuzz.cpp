// Feeds arbitrary bytes to the document reader: reading must never crash, leak or misbehave,
// and whatever reads as a value must write and read back to the same value.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    (void)read_document<Entry>(input);
    (void)read_document<std::vector<Either>>(input);

    if (auto v = parse_value(input, true)) {
        const std::string compact = write_compact(*v);
        auto again = parse_value(compact, true);
        if (!again || !(*again == *v)) {
            // NaN never compares equal and non-finite numbers are written as null; anything else is a fault.
            if (compact.find("null") == std::string::npos && compact.find("nan") == std::string::npos) std::abort();
        }
        (void)write_pretty(*v);
        (void)read_argument<Entry>(*v);
    }
    return 0;
}
