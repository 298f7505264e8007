#pragma once
// The Russian word form that goes with a count: "1 элемент", "2 элемента", "5 элементов".

#include <cstdint>
#include <string_view>

namespace hadrel {

// one: 1, 21, 101…; few: 2–4, 22–24…; many: 0, 5–20, 25–30, 111–114…
std::string_view plural_ru(std::uint64_t n, std::string_view one, std::string_view few, std::string_view many);

}  // namespace hadrel
