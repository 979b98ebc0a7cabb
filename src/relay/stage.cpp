/*
 * Works out what a stage of an arena holds, and what the player's units in each band add up to.
 * The stage number alone gives the element and the gems; the strength also depends on the arena,
 * and scales the opponent's hit points and power. Results go into the record, where the menu and
 * the battle read them. Arena and element numbers out of range are clamped before they index a
 * table.
 */
#include "relay/stage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "state/saturating.h"

namespace solvane {
namespace {

constexpr Whole stagesPerBand = 100, lastBand = 8;
constexpr Whole turnsUpTo = 50, runLength = 10, elementCount = 5;

// Rows by hundred stages, columns by arena.
constexpr Real strengths[lastBand + 1][arenaCount] = {
    {1, 1.5, 2, 2.5, 3, 4},         {1.1, 1.6, 2.1, 2.6, 3.2, 4.2}, {1.2, 1.7, 2.2, 2.7, 3.4, 4.4},
    {1.3, 1.8, 2.3, 2.8, 3.6, 4.6}, {1.4, 1.9, 2.4, 2.9, 3.8, 4.8}, {1.5, 2, 2.5, 3, 4, 5},
    {1.6, 2.1, 2.6, 3.1, 4.2, 5.2}, {1.7, 2.2, 2.7, 3.2, 4.5, 5.5}, {2, 3, 4, 5, 7, 8},
};
constexpr Whole firstGems = 2;

// XP and the opponent's might, for each stage number.
constexpr Whole xpPerStage = 2, hpPerStage = 2500, powerPerStage = 4;

// Taking 1 off first keeps stage 100 in row 0 and puts 101 in row 1. From stage 801 on, the last
// row holds.
std::size_t bandRow(Whole stage) {
  return static_cast<std::size_t>(std::clamp<Whole>((stage - 1) / stagesPerBand, 0, lastBand));
}

std::size_t arenaColumn(Whole arena) { return static_cast<std::size_t>(std::clamp<Whole>(arena, 1, arenaCount) - 1); }

// Arena 5 has the two extra water units 91 and 92, and arena 6 the extra water unit 136.
std::vector<Whole> makePool(Whole arena, Whole element) {
  const RarityBand& band = arenaBand(arena);
  // For arenas 5 and 6 the regular part of the band is given by hand, so that the extra units do
  // not enter the five-step pattern.
  const Whole spread = arena == 5 ? 30 : arena == 6 ? 15 : bandSize(band);
  std::vector<Whole> pool;
  // Elements repeat every five units, so element 3 takes places 3, 8, 13 and so on.
  for (Whole unit = band.firstUnit + element - 1; unit < band.firstUnit + spread; unit += elementCount)
    pool.push_back(unit);
  if (element == 1 && arena == 5) pool.insert(pool.end(), {91, 92});
  if (element == 1 && arena == 6) pool.push_back(136);
  return pool;
}

const std::vector<Whole>& cachedPool(Whole arena, Whole element) {
  // Built once, at the first call, and never changed, so the spans that `poolOf` gives out stay
  // good.
  static const auto pools = [] {
    std::array<std::array<std::vector<Whole>, elementCount>, arenaCount> all;
    for (Whole a = 1; a <= arenaCount; ++a) {
      for (Whole e = 1; e <= elementCount; ++e) all[a - 1][e - 1] = makePool(a, e);
    }
    return all;
  }();
  return pools[arenaColumn(arena)][static_cast<std::size_t>(std::clamp<Whole>(element, 1, elementCount) - 1)];
}

}  // namespace

const RarityBand& arenaBand(Whole arena) { return rarityBands[arenaColumn(arena)]; }

// Up to stage 50 the element changes at each stage: stage 7 has (7 - 1) % 5 + 1 = 2. After that it
// changes every ten: 51 to 60 have 1, 61 to 70 have 2, and 101 is back at 1.
Whole stageElement(Whole stage) {
  if (stage <= turnsUpTo) return (stage - 1) % elementCount + 1;
  return (stage - turnsUpTo - 1) / runLength % elementCount + 1;
}

Real strengthOf(Whole arena, Whole stage) { return strengths[bandRow(stage)][arenaColumn(arena)]; }

Whole gemsOf(Whole stage) { return firstGems + static_cast<Whole>(bandRow(stage)); }

std::span<const Whole> poolOf(Whole arena, Whole element) { return cachedPool(arena, element); }

// The products are taken as reals, so that their last digit is the one that the rounding gives.
void fillStage(Record& rec) {
  const Whole o = playableStage(rec.o);
  rec.eneelement = stageElement(o);
  rec.multiply = strengthOf(rec.arenapick, o);
  rec.amount = gemsOf(o);
  rec.xpp = saturatingProduct(o * xpPerStage, rec.premium);
  rec.enemyhp = static_cast<Whole>(std::floor(static_cast<Real>(o * hpPerStage) * rec.multiply));
  // In arena 2, stage 101 has strength 1.6, so the power is 404 * 1.6 = 646.4, cut down to 646.
  rec.enemypow[1] = static_cast<Whole>(std::floor(static_cast<Real>(o * powerPerStage) * rec.multiply));
}

void countArenas(Record& rec) {
  for (Whole arena = 1; arena <= arenaCount; ++arena) {
    // Cleared first, so that counting again does not add to the old totals.
    rec.unlock[arena] = rec.totallvl[arena] = rec.totalhpOf[arena] = rec.totalatkOf[arena] = 0;
    const RarityBand& band = arenaBand(arena);
    for (Whole unit = band.firstUnit; unit <= band.lastUnit; ++unit) {
      // A count of 0 still means an owned unit; only a negative one is passed over.
      if (rec.c[unit] < 0) continue;
      ++rec.unlock[arena];
      rec.totallvl[arena] += rec.petlv[unit];
      addTo(rec.totalhpOf[arena], rec.hp[unit]);
      addTo(rec.totalatkOf[arena], rec.atk[unit]);
    }
  }
}

}  // namespace solvane
