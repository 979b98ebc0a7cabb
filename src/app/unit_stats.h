// The rule for a unit's hit points and attack. The order of its operations is part of it: the results are floors.
#pragma once

#include "app/numbers.h"
#include "app/roster.h"
#include "state/saturating.h"

namespace solvane {

struct Stat {
  Whole levelBonus;  // the part that comes from the account
  Whole effective;

  bool operator==(const Stat&) const = default;
};

inline double levelledBase(Whole base, Whole level) {
  return static_cast<double>(base) + static_cast<double>(saturatingProduct(level, base)) / 5;
}

// Each level of the account, and of either upgrade, is worth 0.2% of the levelled base.
inline constexpr Whole bonusTenthsPerLevel = 2;

inline double accountBonusRate(Whole accountLevel, Whole shellUpgrade, Whole gemUpgrade) {
  const auto share = [](Whole level) { return static_cast<double>(level) * 0.002; };
  return share(accountLevel) + share(shellUpgrade) + share(gemUpgrade);
}

inline double affectionMultiplier(Whole unit, Whole affection) {
  return 1 + static_cast<double>(affection) * bandOf(unit).affectionFactor;
}

inline Stat statFor(Whole base, Whole level, double multiplier, double bonusRate) {
  const double levelled = levelledBase(base, level);
  const Whole bonus = floorToWhole(levelled * bonusRate);
  return {bonus, floorToWhole(levelled * multiplier + static_cast<double>(bonus))};
}

}  // namespace solvane
