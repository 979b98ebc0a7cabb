#include <limits>

#include <gtest/gtest.h>

#include "app/numbers.h"
#include "app/roster.h"
#include "units/affection.h"
#include "units/looks.h"
#include "units/squads.h"

namespace solvane {
namespace {

// A record in which only the units listed are owned, all of gender group 1 but those in `secondGroup`.
Record recordOwning(std::initializer_list<Whole> owned, std::initializer_list<Whole> secondGroup = {}) {
  Record rec;
  for (Whole unit = 1; unit <= unitCount; ++unit) {
    rec.c[unit] = notOwned;
    rec.gender[unit] = 1;
  }
  for (const Whole unit : owned) rec.c[unit] = 0;
  for (const Whole unit : secondGroup) rec.gender[unit] = 2;
  rec.d.fill(no);
  return rec;
}

TEST(AffectionBonus, IsTheDecimalCutOfItsExactValueAtEveryPoint) {
  for (const RarityBand& band : rarityBands) {
    for (Whole points = 0; points < band.affectionCap; ++points) {
      const Whole exactTenths = points * 2000 / band.affectionCap;
      ASSERT_EQ(affectionPercentText(band.firstUnit, points), tenthsText(exactTenths)) << band.rarity << " " << points;
    }
    EXPECT_EQ(affectionPercentText(band.lastUnit, band.affectionCap), "200");
    EXPECT_EQ(affectionPercentText(band.lastUnit, band.affectionCap * 3), "200");
  }
  EXPECT_EQ(affectionPercentText(1, 3), "1.2");
  EXPECT_EQ(affectionPercentText(46, 25), "1");
  EXPECT_EQ(affectionPercentText(121, 19'999), "199.9");
}

TEST(AffectionBonus, AccountShareIsWorkedOutInTenthsOfFloats) {
  EXPECT_EQ(levelBonusPercentText(1, 1, 1), "0.6");
  EXPECT_EQ(levelBonusPercentText(40, 1, 1), "8.3");  // 8.399999...
  EXPECT_EQ(levelBonusPercentText(900, 400, 400), "340");
}

TEST(AffectionBonus, FarOutValuesOfADamagedRecordStopAtABound) {
  constexpr Whole most = std::numeric_limits<Whole>::max(), least = std::numeric_limits<Whole>::min();
  const std::string top = levelBonusPercentText(most, most, most);
  EXPECT_EQ(top, levelBonusPercentText(most / 2, 0, 0));
  EXPECT_NE(top.front(), '-');
  const std::string bottom = affectionPercentText(1, least);
  EXPECT_EQ(bottom, affectionPercentText(1, least / 2));
  EXPECT_EQ(bottom.front(), '-');
}

TEST(Outfits, StepThroughOwnedUnitsOfTheGroupThenBoughtSwimsuits) {
  Record rec = recordOwning({1, 2, 3, 4, 5, 12}, {2});
  rec.d[2] = rec.d[5] = yes;
  rec.outfit[3] = 5;
  EXPECT_EQ(outfitCandidates(rec, 3), (std::vector<Whole>{1, 3, 4, 5, 12, 152, 155}));
  std::vector<Whole> forwards;
  forwards.reserve(5);
  for (int step = 0; step < 5; ++step) forwards.push_back(rec.outfit[3] = outfitAfter(rec, 3));
  EXPECT_EQ(forwards, (std::vector<Whole>{12, 152, 155, 1, 3}));
  rec.outfit[3] = 1;
  EXPECT_EQ(outfitBefore(rec, 3), 155);
  rec.outfit[3] = 152;
  EXPECT_EQ(outfitBefore(rec, 3), 12);
  // Another unit's outfit that is no longer a candidate still has neighbours.
  rec.outfit[3] = 7;
  EXPECT_EQ(outfitAfter(rec, 3), 12);
  EXPECT_EQ(outfitBefore(rec, 3), 5);
}

TEST(Outfits, TheSecondGroupWearsItsOwnCut) {
  Record rec = recordOwning({1, 2, 3, 4, 5}, {2, 6});
  rec.outfit[2] = 2;
  EXPECT_EQ(outfitAfter(rec, 2), 2);
  EXPECT_EQ(outfitBefore(rec, 2), 2);
  rec.d[12] = yes;
  rec.c[6] = 40;
  EXPECT_EQ(outfitCandidates(rec, 2), (std::vector<Whole>{2, 6, 174}));
  EXPECT_EQ(outfitCandidates(rec, 1), (std::vector<Whole>{1, 3, 4, 5, 162}));
  rec.outfit[2] = 174;
  EXPECT_EQ(outfitAfter(rec, 2), 2);
}

TEST(SkinTones, FormARing) {
  EXPECT_EQ(toneBefore(1), 10);
  EXPECT_EQ(toneAfter(10), 1);
  Whole tone = 1;
  for (int step = 0; step < 9; ++step) tone = toneAfter(tone);
  EXPECT_EQ(tone, 10);
}

TEST(Squads, ArrowsAndPagesWrap) {
  Whole squad = 6;
  EXPECT_EQ(squadAfter(squad), 1);
  EXPECT_EQ(squadBefore(1), 6);
  for (int step = 0; step < 6; ++step) squad = squadBefore(squad);
  EXPECT_EQ(squad, 6);
  EXPECT_EQ(pageAfter(10), 1);
  EXPECT_EQ(pageBefore(1), 10);
  EXPECT_EQ(slotField(4, 3), 18);
  struct Cell {
    Whole page, cell, unit;
  };
  for (const Cell c : {Cell{1, 7, 7}, Cell{7, 4, 94}, Cell{10, 10, 145}, Cell{5, 7, 67}}) {
    EXPECT_EQ(unitInCell(c.page, c.cell), c.unit);
  }
  EXPECT_EQ(cellsOnPage(10), 10);
  EXPECT_EQ(cellsOnPage(9), 15);
}

}  // namespace
}  // namespace solvane
