/*
 * Copies the unit tables into the record in two stages, and answers what a unit's rarity band
 * allows. The tables' columns are paired with record families, so one loop serves both stages; the
 * bands give the cap from which the affection percentage is worked out.
 */
#include "app/roster.h"

#include "app/numbers.h"

namespace solvane {
namespace {

constexpr double fullBonus = 200;  // percent, at the cap

using Column = std::pair<std::string_view, Family<Whole, 1, unitCount> Record::*>;

// Rows are found by the unit's number as text, so their order in the table does not matter.
// Another trait needs just one more pair in a caller's list.
void copyColumns(Record& rec, const Table& roster, std::initializer_list<Column> columns) {
  for (int unit = 1; unit <= unitCount; ++unit) {
    const std::size_t row = roster.rowOf(std::to_string(unit));
    for (const auto& [column, family] : columns) (rec.*family)[unit] = roster.whole(row, column);
  }
}

}  // namespace

// The first band whose last unit is not below the number wins: 15 gives the first band and 16 the
// second. Numbers past the last band get that band, and those below 1 get the first.
const RarityBand& bandOf(Whole unit) {
  for (const RarityBand& band : rarityBands) {
    if (unit <= band.lastUnit) return band;
  }
  return rarityBands.back();
}

std::string affectionPercentText(Whole unit, Whole affection) {
  const Whole cap = bandOf(unit).affectionCap;
  if (affection >= cap) return cutToTenthsText(fullBonus);
  // Points times the bonus of one point, in this order, gives the decimal cut of the exact value at every point.
  const double perPoint = fullBonus / static_cast<double>(cap);
  // Unit 121 has a cap of 20000, so a point is worth 0.01; 19999 points make 199.99, which is cut
  // to "199.9" and not rounded up to "200".
  return cutToTenthsText(static_cast<double>(affection) * perPoint);
}

void writeRosterTraits(Record& rec, const Assets& assets) {
  copyColumns(rec, assets.table("roster"),
              {{"rarity", &Record::rarity},
               {"element", &Record::element},
               {"gender", &Record::gender},
               {"size", &Record::size}});
}

void completeRoster(Record& rec, const Assets& assets) {
  // The column called "unit" holds the default outfit, not the unit's own number.
  copyColumns(rec, assets.table("roster"),
              {{"skill", &Record::skill},
               {"hp", &Record::pethp},
               {"atk", &Record::petatk},
               {"unit", &Record::outfitx},
               {"tone", &Record::skintonex}});
  const Table& cast = assets.table("cast");
  for (int unit = 1; unit <= unitCount; ++unit) rec.name[unit] = cast.text(cast.rowOf(std::to_string(unit)), "name");
}

}  // namespace solvane
