// Counts take the Russian word form that fits them.

#include <gtest/gtest.h>

#include "util/russian_plural.hpp"

namespace hadrel {
namespace {

// The rows pin each branch: counts ending in 11 to 14 take the many form (11, 112), otherwise a
// last digit of 1 takes the one form (121) and 2 to 4 the few form (1004).
TEST(RussianPlural, FormByCount) {
    const std::pair<std::uint64_t, std::string_view> rows[] = {
        {0, "элементов"},  {1, "элемент"},   {2, "элемента"},   {4, "элемента"},   {5, "элементов"},
        {11, "элементов"}, {12, "элементов"}, {14, "элементов"}, {21, "элемент"},   {22, "элемента"},
        {111, "элементов"}, {112, "элементов"}, {121, "элемент"}, {1004, "элемента"},
    };
    for (const auto& [n, form] : rows) EXPECT_EQ(plural_ru(n, "элемент", "элемента", "элементов"), form) << n;
}

}  // namespace
}  // namespace hadrel
