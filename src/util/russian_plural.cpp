/*
 * Picks one of three given word forms from the last two decimal digits of a count.
 */
#include "util/russian_plural.hpp"

namespace hadrel {

std::string_view plural_ru(std::uint64_t n, std::string_view one, std::string_view few, std::string_view many) {
    const auto tens = n % 100;
    const auto units = n % 10;
    // This check comes first, so 111 takes "many" even though its last digit is 1.
    if (tens >= 11 && tens <= 14) return many;
    if (units == 1) return one;
    if (units >= 2 && units <= 4) return few;
    return many;
}

}  // namespace hadrel
