/*
 * Checks how a relay stage is made from an arena and a stage number: its element, its enemy, and
 * the prices that grow with the stage. Most tests fill a record, let generateStage complete it and
 * read the results back. The roll is passed in as a function, so a test decides which enemy is
 * picked and nothing is random. Pools and arena totals are checked directly, against the same
 * bands of unit numbers.
 */
#include "relay/stage.h"

#include <limits>
#include <set>

#include <gtest/gtest.h>

namespace solvane {
namespace {

Record stageOf(Whole arena, Whole o, Whole pick = 1) {
  Record rec;
  rec.arenapick = arena;
  rec.o = o;
  rec.premium = yes;
  // Ignores the range it is offered, so the pick must lie within the pool of that stage's element.
  generateStage(rec, [pick](Whole, Whole) { return pick; });
  return rec;
}

// Up to stage 50 the element changes with each stage; from 51 it holds for ten. Stage 61 is in the
// second run of ten, hence element 2.
TEST(RelayStage, ElementTurnsByStageThenByRunsOfTen) {
  const std::pair<Whole, Whole> cases[] = {{1, 1},   {2, 2},   {5, 5},   {6, 1},    {50, 5},  {51, 1},
                                           {60, 1},  {61, 2},  {100, 5}, {101, 1},  {491, 5}, {500, 5},
                                           {501, 1}, {511, 2}, {551, 1}, {1000, 5}, {1001, 1}};
  for (const auto& [stage, element] : cases) EXPECT_EQ(stageElement(stage), element) << "stage " << stage;
}

struct Priced {
  Whole arena, stage, hp, power, gems, xp;
};

// The reals' own rounding decides some last digits: 301 x 2500 x 2.3 lies just below a whole number.
TEST(RelayStage, PricesFollowTheStrengthTable) {
  // Hit points are stage x 2500 x strength, power stage x 4 x strength, both cut to whole numbers:
  // 301 x 4 x 2.3 = 2769.2 gives 2769. XP is 4 a stage; gems start at 2 and gain one every hundred
  // stages, up to 10.
  const Priced cases[] = {
      {1, 1, 2500, 4, 2, 4},
      {2, 1, 3750, 6, 2, 4},
      {1, 100, 250000, 400, 2, 400},
      {1, 101, 277750, 444, 3, 404},
      {3, 301, 1730749, 2769, 5, 1204},
      {3, 325, 1868749, 2989, 5, 1300},
      {4, 325, 2275000, 3639, 5, 1300},
      {5, 701, 7886250, 12618, 9, 2804},
      {6, 800, 11000000, 17600, 9, 3200},
      {6, 801, 16020000, 25632, 10, 3204},
      {6, 1000, 20000000, 32000, 10, 4000},
      {1, 5000, 25000000, 40000, 10, 20000},
  };
  for (const Priced& c : cases) {
    const Record rec = stageOf(c.arena, c.stage);
    EXPECT_EQ(rec.enemyhp, c.hp) << c.arena << "/" << c.stage;
    EXPECT_EQ(rec.enemypow[1], c.power) << c.arena << "/" << c.stage;
    EXPECT_EQ(rec.amount, c.gems) << c.arena << "/" << c.stage;
    EXPECT_EQ(rec.xpp, c.xp) << c.arena << "/" << c.stage;
  }
  EXPECT_EQ(strengthOf(5, 700), 4.2);
  EXPECT_EQ(strengthOf(5, 701), 4.5);
  EXPECT_EQ(strengthOf(6, 799), 5.5);
}

// A damaged store may hold any stage: past the highest stage that can be fought, the prices stop growing instead of
// running past the 64-bit limit into negative hit points and XP.
TEST(RelayStage, StoredStagesPastTheHighestAreFoughtAsIt) {
  const Record top = stageOf(6, highestStage);
  EXPECT_EQ(top.enemyhp, 20'000'000'000'000);
  EXPECT_EQ(top.enemypow[1], 32'000'000'000);
  EXPECT_EQ(top.xpp, 4'000'000'000);
  EXPECT_EQ(top.amount, 10);
  // The stage just below the top still costs 4 XP less, so the cap does not set in early.
  EXPECT_EQ(stageOf(6, highestStage - 1).xpp, top.xpp - 4);

  const Whole limit = std::numeric_limits<Whole>::max();
  // The quotients are the largest stages whose product with 2500 or with 4 still fits.
  for (Whole stored : {highestStage + 1, limit / 2500, limit / 4, limit - 1, limit}) {
    const Record rec = stageOf(6, stored);
    EXPECT_EQ(rec.enemyhp, top.enemyhp) << stored;
    EXPECT_EQ(rec.enemypow[1], top.enemypow[1]) << stored;
    EXPECT_EQ(rec.xpp, top.xpp) << stored;
    EXPECT_EQ(playableStage(stored), highestStage) << stored;
  }
  EXPECT_EQ(playableStage(0), 1);
}

// Every unit of a pool has the pool's element, belongs to the arena's band and turns up nowhere else.
TEST(RelayStage, PoolsHoldTheBandsUnitsOfOneElement) {
  // One entry for each arena, read at arena - 1, so a further arena needs one in both tables.
  const Whole waterSizes[] = {3, 3, 3, 3, 8, 4}, otherSizes[] = {3, 3, 3, 3, 6, 3};
  // Shared by all arenas and elements, so a unit met in an earlier pool makes the insert fail.
  std::set<Whole> seen;
  for (Whole arena = 1; arena <= arenaCount; ++arena) {
    const RarityBand& band = arenaBand(arena);
    for (Whole element = 1; element <= 5; ++element) {
      const auto pool = poolOf(arena, element);
      EXPECT_EQ(std::ssize(pool), element == 1 ? waterSizes[arena - 1] : otherSizes[arena - 1]) << arena;
      for (Whole unit : pool) {
        EXPECT_TRUE(unit >= band.firstUnit && unit <= band.lastUnit) << unit;
        EXPECT_TRUE(seen.insert(unit).second) << unit;
        // Elements take turns by unit number, but 92, which would come out as 2, stands in the
        // pool of element 1.
        if (unit != 91 && unit != 92) {
          EXPECT_EQ((unit - 1) % 5 + 1, element) << unit;
        }
      }
    }
  }
  // The two calls supply the ends of one range, so poolOf must return views of the same lasting
  // storage.
  EXPECT_EQ(std::vector(poolOf(5, 1).begin(), poolOf(5, 1).end()),
            (std::vector<Whole>{61, 66, 71, 76, 81, 86, 91, 92}));
  EXPECT_EQ(std::vector(poolOf(6, 1).begin(), poolOf(6, 1).end()), (std::vector<Whole>{121, 126, 131, 136}));
}

TEST(RelayStage, TheRollPicksWithinThePoolOfTheStagesElement) {
  Whole asked = 0;
  Record rec;
  rec.arenapick = 5;
  rec.o = 1;
  // Returning the top of the range must give the last unit of the pool: picks count from 1, as
  // pick 2 of 3, 8, 13 gives 8 below.
  generateStage(rec, [&](Whole low, Whole high) {
    asked = high - low + 1;
    return high;
  });
  EXPECT_EQ(asked, 8);
  EXPECT_EQ(rec.enemy[1], 92);
  EXPECT_EQ(stageOf(1, 3, 2).enemy[1], 8);
  EXPECT_EQ(stageOf(6, 62, 3).enemy[1], 132);
}

TEST(RelayStage, ArenaTotalsCountOnlyOwnedUnits) {
  Record rec;
  rec.c.fill(notOwned);
  for (Whole unit : {1, 15, 16, 120, 121}) {
    // Zero differs from notOwned, so a unit at 0 counts as owned.
    rec.c[unit] = 0;
    rec.petlv[unit] = unit;
    rec.hp[unit] = 1000 * unit;
    rec.atk[unit] = 10 * unit;
  }
  // The units stand at the edges of bands: 1 and 15 fall in arena 1, whose levels add up to 16,
  // while 16 already belongs to arena 2.
  countArenas(rec);
  EXPECT_EQ(std::vector(rec.unlock.begin(), rec.unlock.end()), (std::vector<Whole>{2, 1, 0, 0, 1, 1}));
  EXPECT_EQ(rec.totallvl[1], 16);
  EXPECT_EQ(rec.totalhpOf[5], 120000);
  EXPECT_EQ(rec.totalatkOf[6], 1210);
  EXPECT_EQ(rec.totalhpOf[3], 0);
}

}  // namespace
}  // namespace solvane
