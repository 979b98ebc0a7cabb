/*
 * Splits a unit's stat into the parts that the details write: the first two are worked out here,
 * the last two come from the record as they stand.
 */
#include "units/affection.h"

#include "app/numbers.h"
#include "app/roster.h"
#include "app/unit_stats.h"

namespace solvane {
namespace {

StatParts partsOf(const Record& rec, Whole unit, Whole base, Whole account, Whole effective) {
  const double levelled = levelledBase(base, rec.petlv[unit]);
  const double share = static_cast<double>(rec.c[unit]) * bandOf(unit).affectionFactor;
  // Affection takes its share of the value before rounding: 10.5 at a share of 2 gives 21, where
  // rounding first would give 20.
  return {floorToWhole(levelled), floorToWhole(levelled * share), account, effective};
}

}  // namespace

std::string levelBonusPercentText(Whole accountLevel, Whole shellUpgrade, Whole gemUpgrade) {
  const auto share = [](Whole level) { return static_cast<double>(level) * 0.2; };
  return cutToTenthsText(share(accountLevel) + share(shellUpgrade) + share(gemUpgrade));
}

StatParts hpParts(const Record& rec, Whole unit) {
  return partsOf(rec, unit, rec.pethp[unit], rec.levelhp[unit], rec.hp[unit]);
}

StatParts atkParts(const Record& rec, Whole unit) {
  return partsOf(rec, unit, rec.petatk[unit], rec.levelatk[unit], rec.atk[unit]);
}

}  // namespace solvane
