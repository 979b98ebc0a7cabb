#include "units/affection.h"

#include <algorithm>
#include <cmath>

#include "app/numbers.h"
#include "app/roster.h"
#include "app/unit_stats.h"

namespace solvane {
namespace {

constexpr double fullBonus = 200;  // percent, at the cap

// Worked out in this order, so that every point below the cap gives the decimal cut of its exact value. A damaged
// record's far-out values stop at a bound that a whole number holds.
Whole tenthsOf(double percent) { return static_cast<Whole>(std::clamp(std::trunc(percent * 10), -0x1p62, 0x1p62)); }

StatParts partsOf(const Record& rec, Whole unit, Whole base, Whole account, Whole effective) {
  const double levelled = levelledBase(base, rec.petlv[unit]);
  const double share = static_cast<double>(rec.c[unit]) * bandOf(unit).affectionFactor;
  return {floorToWhole(levelled), floorToWhole(levelled * share), account, effective};
}

}  // namespace

std::string affectionPercentText(Whole unit, Whole affection) {
  const Whole cap = bandOf(unit).affectionCap;
  if (affection >= cap) return tenthsText(tenthsOf(fullBonus));
  const double perPoint = fullBonus / static_cast<double>(cap);
  return tenthsText(tenthsOf(static_cast<double>(affection) * perPoint));
}

std::string levelBonusPercentText(Whole accountLevel, Whole shellUpgrade, Whole gemUpgrade) {
  const auto share = [](Whole level) { return static_cast<double>(level) * 0.2; };
  return tenthsText(tenthsOf(share(accountLevel) + share(shellUpgrade) + share(gemUpgrade)));
}

StatParts hpParts(const Record& rec, Whole unit) {
  return partsOf(rec, unit, rec.pethp[unit], rec.levelhp[unit], rec.hp[unit]);
}

StatParts atkParts(const Record& rec, Whole unit) {
  return partsOf(rec, unit, rec.petatk[unit], rec.levelatk[unit], rec.atk[unit]);
}

}  // namespace solvane
