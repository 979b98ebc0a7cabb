/*
 * Checks the element multipliers and the payouts after a battle as plain functions, on tables and
 * records filled in by hand, so no running game is needed.
 */
#include <gtest/gtest.h>

#include "battle/elements.h"
#include "battle/rewards.h"

namespace solvane {
namespace {

TEST(Elements, EveryPair) {
  // Attackers down, defenders across: water, wind, fire, light, dark.
  constexpr Real factors[5][5] = {
      {1, 0.5, 1.5, 1, 1}, {1.5, 1, 0.5, 1, 1}, {0.5, 1.5, 1, 1, 1}, {1, 1, 1, 1, 1.5}, {1, 1, 1, 1.5, 1}};
  for (int a = 0; a < 5; ++a) {
    for (int d = 0; d < 5; ++d) EXPECT_EQ(elementFactor(a + 1, d + 1), factors[a][d]) << a + 1 << " on " << d + 1;
  }
}

// Unit 20 stands in slots 3 and 4 and is paid 10 for each. Only the second payment takes it past
// its 15, so slot 4 alone reports a level gained. At level 400 unit 15 gains nothing while unit 16
// still does.
TEST(Rewards, XpStopsAtTheCapsAndSkipsEmptySlots) {
  Record rec;
  const Whole team[] = {15, 16, 20, 20, 0};
  for (int k = 1; k <= partySize; ++k) rec.unitx[k] = team[k - 1];
  rec.petlv.fill(400);
  rec.xpneedOf.fill(15);
  rec.levelnum = 900;
  rec.xpp = 10;
  takeLevelThresholds(rec);
  payAccountXp(rec);
  payTeamXp(rec);

  EXPECT_EQ(rec.xp, 0);
  EXPECT_EQ((std::vector{rec.xpOf[15], rec.xpOf[16], rec.xpOf[20]}), (std::vector<Whole>{0, 10, 20}));
  EXPECT_EQ(std::vector(rec.levelpet.begin(), rec.levelpet.end()), (std::vector{no, no, no, yes, no}));
}

TEST(Rewards, AScoreOnAThresholdHasThatTier) {
  Record rec;
  for (int tier = 1; tier <= 6; ++tier) rec.scoreneed[tier] = 20 * Whole{tier};
  // Thresholds run from 20 to 120: 19 earns tier 0, and 9999 stays at tier 6.
  for (const auto& [score, tier] : {std::pair{19, 0}, {20, 1}, {119, 5}, {120, 6}, {9999, 6}}) {
    rec.miniscore = score;
    EXPECT_EQ(rewardTier(rec), tier) << score;
  }
}

}  // namespace
}  // namespace solvane
