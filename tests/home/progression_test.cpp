/*
 * Checks progression at its edges: levels, unit statistics, goal tracks and achievements are
 * compared with literal numbers, and two tests drive a running game, one through a restart and one
 * with ads turned off. The level and goal tests probe a boundary from both sides, such as the last
 * total of one level and the first of the next, so a slip of one shows.
 */
#include "home/progression.h"

#include "app/unit_stats.h"
#include "home/achievements.h"
#include "home/goals.h"
#include "home/levels.h"
#include "settings.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// A Level holds its number, the total at which it starts and the amount it takes to reach the
// next: level 2 starts at 100 and takes 150, so level 3 starts at 250. A total of 249 must still
// give level 2.
TEST(Levels, BeginExactlyAtTheirStarts) {
  for (const Level level :
       {Level{2, 100, 150}, Level{25, 16'200, 1'300}, Level{26, 17'500, 1'400}, Level{51, 82'500, 4'050},
        Level{100, 649'950, 22'550}, Level{200, 9'079'950, 172'550}, Level{500, 289'944'950, 1'972'550},
        Level{700, 895'829'950, 4'222'550}, Level{900, 2'051'214'950, 7'472'550}, Level{3, 250, 200},
        Level{50, 78'700, 3'800}, Level{75, 248'700, 10'050}, Level{150, 3'002'450, 72'550},
        Level{300, 46'134'950, 572'550}, Level{400, 133'089'950, 1'172'550}, Level{600, 536'699'950, 2'972'550},
        Level{800, 1'392'334'950, 5'722'550}, Level{899, 2'043'759'900, 7'455'050}}) {
    EXPECT_EQ(accountLevelFor(level.start), level);
    EXPECT_EQ(accountLevelFor(level.start - 1)->number, level.number - 1);
  }
  // At the levels found in both lists, a unit needs a tenth of the account's total: level 100
  // starts at 64'995 against 649'950.
  for (const Level level :
       {Level{2, 10, 15}, Level{400, 13'308'995, 117'255}, Level{500, 28'994'495, 197'255}, Level{100, 64'995, 2'255},
        Level{420, 15'806'095, 133'255}, Level{440, 18'623'195, 149'255}, Level{460, 21'760'295, 165'255},
        Level{480, 25'217'395, 181'255}, Level{499, 28'798'040, 196'455}}) {
    EXPECT_EQ(unitLevelFor(level.start), level);
    EXPECT_EQ(unitLevelFor(level.start - 1)->number, level.number - 1);
  }
}

// A negative total gives no level at all, while a total beyond the last start stays in level 900,
// or 500 for units.
TEST(Levels, HaveAFloorButNoCeiling) {
  EXPECT_EQ(accountLevelFor(0), (Level{1, 0, 100}));
  EXPECT_FALSE(accountLevelFor(-1));
  EXPECT_FALSE(unitLevelFor(-1));
  EXPECT_EQ(accountLevelFor(INT64_MAX)->number, 900);
  EXPECT_EQ(unitLevelFor(INT64_MAX)->number, 500);
}

TEST(UnitStats, AreFloorsOfTheLevelledBase) {
  const double newGame = accountBonusRate(1, 1, 1);
  EXPECT_EQ(statFor(10, 1, affectionMultiplier(1, 0), newGame), (Stat{0, 12}));
  // Not owned differs from owned with affection 0, giving 11 instead of 12, so notOwned must reach
  // the multiplier as it is.
  EXPECT_EQ(statFor(10, 1, affectionMultiplier(1, notOwned), newGame), (Stat{0, 11}));
  EXPECT_EQ(statFor(60, 100, affectionMultiplier(50, 5000), accountBonusRate(200, 50, 30)), (Stat{705, 4485}));
  for (const RarityBand& band : rarityBands) {
    EXPECT_EQ(affectionMultiplier(band.firstUnit, band.affectionCap), 3);
    EXPECT_EQ(affectionMultiplier(band.lastUnit, band.affectionCap), 3);
  }
}

TEST(Goals, EachTrackPaysItsTotalAndThenNothing) {
  struct Case {
    int track;
    Whole tiers, firstTarget, lastTarget, gems, beyond;
  };
  for (const Case c : {Case{Track::level, 100, 5, 500, 1005, 99999}, Case{Track::items, 16, 10, 84, 80, 99999},
                       Case{Track::pulls, 42, 10, 9999, 255, 99999}, Case{Track::quests, 32, 11, 166, 205, 99999},
                       Case{Track::minigames, 30, 10, 300, 195, 2000}, Case{Track::relay, 30, 10, 500, 390, 9999}}) {
    SCOPED_TRACE(c.track);
    Whole gems = 0;
    for (Whole tier = 1; tier <= c.tiers; ++tier) {
      gems += goalFor(c.track, tier)->gems;
      EXPECT_LT(goalFor(c.track, tier)->target, goalFor(c.track, tier + 1)->target);
    }
    EXPECT_EQ(gems, c.gems);
    EXPECT_EQ(goalFor(c.track, 1)->target, c.firstTarget);
    EXPECT_EQ(goalFor(c.track, c.tiers)->target, c.lastTarget);
    // The tier is the one being worked on, so a track is complete only at tiers + 1. The level
    // track has 100 tiers; tier 101 has the target 99999 and pays 0 gems.
    EXPECT_EQ(goalFor(c.track, c.tiers + 1), (Goal{c.beyond, 0}));
    EXPECT_FALSE(trackCompleted(c.track, c.tiers));
    EXPECT_TRUE(trackCompleted(c.track, c.tiers + 1));
    EXPECT_FALSE(goalFor(c.track, 0));
  }
}

TEST(Achievements, LineUpWithTheirIdentifiersAndNames) {
  Record rec;
  rec.levelnum = 30;
  rec.questscompleted = 30;
  rec.highscore[12] = 130;
  rec.arena[6] = 100;
  std::vector<bool> expected(settings::achievementIds.size());
  // Achievement numbers start at 1 and list positions at 0. The whole list is compared, so one
  // earned beyond these five fails too.
  for (std::size_t number : {1, 2, 13, 25, 31}) expected[number - 1] = true;
  EXPECT_EQ(achievementsEarned(rec), expected);
  EXPECT_EQ(realAssets().table("achievements").size(), expected.size());
  EXPECT_EQ(realAssets().table("boards").size(), settings::boardIds.size());
}

TEST_F(RealGame, GameServicesKeepTheBestScoreThroughARestart) {
  // The best score comes second, so keeping the first or the last would fail.
  for (Whole score : {40, 90, 60}) player.platform().gameServices().submitScore(settings::boardIds.back(), score);
  player.restart();
  player.platform().gameServices().showLeaderboards();
  drive(R"(
    expect system.boards.row1.result:frame == 1
    tap system.boards.prevbt
    expect system.boards.row7.result.scorex:text == "90"
    expect system.boards.row8:visible == 0
    tap system.boards.closebt
    expect system.boards:frame == 1)");
}

TEST(NoAds, TheFreeGemButtonNeverAppears) {
  drive::Player player(realAssets(), {.noAds = true});
  drive::LazyScreen screen;
  // The lines run in order on one player and depend on each other. Setting doublegemad to 2 first
  // means that reading 1 later shows a change made by the game.
  for (const char* line : {"skipintro", "set doublegemad 2", "wait 200", "expect app == 1", "expect adreward == 1",
                           "expect freegembt:visible == 0", "expect doublegemad == 1", "expect adloadtimer == 0",
                           "set adreward 3", "ad fail", "expect adreward == 3"}) {
    drive::runCommand(player, screen, drive::wordsOf(line));
  }
}

}  // namespace
}  // namespace solvane
