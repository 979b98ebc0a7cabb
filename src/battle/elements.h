// Which element has the better of which.
#pragma once

#include <algorithm>

#include "state/record.h"

namespace solvane {

namespace Elements {
inline constexpr Whole water = 1, wind = 2, fire = 3, light = 4, dark = 5;
}

constexpr bool isElement(Whole element) { return element >= Elements::water && element <= Elements::dark; }

inline constexpr Real strongFactor = 1.5, weakFactor = 0.5;

constexpr bool beats(Whole attacker, Whole defender) {
  using namespace Elements;
  constexpr Whole prey[][2] = {{water, fire}, {fire, wind}, {wind, water}, {light, dark}, {dark, light}};
  return std::ranges::any_of(prey, [&](const auto& pair) { return attacker == pair[0] && defender == pair[1]; });
}

// What a blow's damage is multiplied by.
constexpr Real elementFactor(Whole attacker, Whole defender) {
  // NOLINTNEXTLINE(readability-suspicious-call-argument): the defender may beat the attacker
  return beats(attacker, defender) ? strongFactor : beats(defender, attacker) ? weakFactor : 1;
}

}  // namespace solvane
