/*
 * Pins the numbers that the battle and minigame choices hand to a fight: opponents, strength, pay
 * and score tiers. The quest and minigame tests fill a Record with the player's choice, let the
 * code under test write its results into the same Record and compare those. The map and story
 * tests call plain functions instead. The cases sit mostly at the edges, where a world, chapter or
 * difficulty begins or ends.
 */
#include <gtest/gtest.h>

#include "fightselect/minigame_prizes.h"
#include "fightselect/quest_stages.h"
#include "fightselect/story_chapters.h"
#include "support/real_game.h"

namespace solvane {
namespace {

// The expected rows below are written in this order without names, so moving a field changes the
// meaning of all of them.
struct Looked {
  Whole stg, enemy1, enemy2, enemy3, hp, hp2, pow1, pow2, total, xpp, amount;
};

Looked lookUp(Whole difficulty, Whole stage) {
  static const QuestStages stages(realAssets().table("quest_stages"));
  Record rec;
  // The xp and shells expected below hold for this value of premium, so the two must change
  // together.
  rec.premium = 2;
  rec.questdifficulty = difficulty;
  // Turns a stage number that runs through all worlds into a world and a place in it: stage 91
  // gives world 7, place 1, and stage 90 world 6, place 15.
  rec.world = (stage - 1) / stagesPerWorld + 1;
  rec.pickstage = stage - stagesPerWorld * (rec.world - 1);
  stages.lookUp(rec);
  // The third opponent always matches the second, so Looked carries just one value for both.
  EXPECT_EQ(rec.enemyhp3, rec.enemyhp2);
  EXPECT_EQ(rec.enemypow[3], rec.enemypow[2]);
  return {rec.stg,         rec.enemy[1],    rec.enemy[2],   rec.enemy[3], rec.enemyhp, rec.enemyhp2,
          rec.enemypow[1], rec.enemypow[2], rec.enemytotal, rec.xpp,      rec.amount};
}

void expectStage(Whole difficulty, Whole stage, const Looked& want) {
  const Looked got = lookUp(difficulty, stage);
  // Puts the fields in a vector, which compares as a whole and prints its numbers on failure.
  const auto row = [](const Looked& l) {
    return std::vector{l.stg, l.enemy1, l.enemy2, l.enemy3, l.hp, l.hp2, l.pow1, l.pow2, l.total, l.xpp, l.amount};
  };
  EXPECT_EQ(row(got), row(want)) << "difficulty " << difficulty << ", stage " << stage;
}

TEST(QuestStages, EdgesOfEachDifficulty) {
  // stg, opponents, hp and its half, power and its half, how many, xp, shells.
  expectStage(1, 1, {1, 1, 0, 0, 500, 250, 2, 1, 1, 6, 6});
  expectStage(1, 3, {3, 3, 0, 0, 700, 350, 3, 1, 1, 8, 10});
  // Halves are cut to whole numbers, so power 7 gives 3 here and 725 gives 362 further down.
  expectStage(1, 9, {9, 9, 0, 0, 2000, 1000, 7, 3, 1, 18, 22});
  expectStage(1, 10, {10, 10, 1, 0, 2500, 1250, 5, 2, 2, 20, 28});
  expectStage(1, 15, {15, 15, 6, 7, 5000, 2500, 10, 5, 3, 40, 60});
  expectStage(1, 16, {16, 16, 0, 0, 5500, 2750, 11, 5, 1, 42, 50});
  expectStage(1, 90, {90, 90, 85, 80, 200000, 100000, 340, 170, 3, 400, 268});
  // From stage 91 on the main opponent is the stage number plus 30, while stg keeps the number
  // itself.
  expectStage(1, 91, {91, 121, 61, 61, 200000, 100000, 350, 175, 3, 420, 268});
  expectStage(1, 96, {96, 126, 121, 121, 250000, 125000, 400, 200, 3, 520, 278});
  expectStage(1, 105, {105, 135, 130, 125, 500000, 250000, 500, 250, 3, 800, 310});

  expectStage(2, 1, {1, 1, 2, 3, 50000, 25000, 200, 100, 3, 240, 184});
  expectStage(2, 2, {2, 2, 1, 3, 53000, 26500, 210, 105, 3, 250, 186});
  expectStage(2, 15, {15, 15, 14, 13, 100000, 50000, 340, 170, 3, 400, 226});
  expectStage(2, 16, {16, 16, 15, 14, 100000, 50000, 350, 175, 3, 440, 226});
  expectStage(2, 91, {91, 121, 90, 89, 8000000, 4000000, 725, 362, 3, 2840, 860});
  expectStage(2, 92, {92, 122, 121, 90, 8300000, 4150000, 730, 365, 3, 2880, 880});
  expectStage(2, 104, {104, 134, 133, 132, 14000000, 7000000, 790, 395, 3, 3800, 1150});
  expectStage(2, 105, {105, 135, 134, 133, 15000000, 7500000, 800, 400, 3, 4000, 1200});

  expectStage(3, 1, {1, 1, 2, 3, 500000, 250000, 405, 202, 3, 800, 400});
  expectStage(3, 30, {30, 30, 29, 28, 2500000, 1250000, 550, 275, 3, 1700, 740});
  expectStage(3, 31, {31, 31, 30, 29, 3000000, 1500000, 555, 277, 3, 620, 800});
  expectStage(3, 39, {39, 39, 38, 37, 7000000, 3500000, 595, 297, 3, 780, 880});
  expectStage(3, 40, {40, 40, 39, 38, 7500000, 3750000, 560, 280, 3, 800, 890});
  expectStage(3, 91, {91, 121, 90, 89, 56000000, 28000000, 820, 410, 3, 2840, 1700});
  expectStage(3, 105, {105, 135, 134, 133, 100000000, 50000000, 1000, 500, 3, 4000, 2000});
}

TEST(QuestStages, EasyCountsItsOpponents) {
  // The index is the number of opponents, 1 to 3, and place 0 stays unused. The three counts make
  // 105, so no stage is left without an opponent.
  int byCount[4] = {};
  for (Whole stage = 1; stage <= lastQuestStage; ++stage) ++byCount[lookUp(1, stage).total];
  EXPECT_EQ((std::vector{byCount[1], byCount[2], byCount[3]}), (std::vector{18, 23, 64}));
}

TEST(QuestStages, AKeyOutsideTheTableKeepsTheRecord) {
  const QuestStages stages(realAssets().table("quest_stages"));
  Record rec;
  rec.questdifficulty = 2;
  rec.world = 1;
  rec.pickstage = 1;
  stages.lookUp(rec);
  // There is no world 8, so this lookup finds no row and the values of the first one must remain.
  // The number of opponents is still counted afresh: with places 1, 0 and 3 it comes to 1, as the
  // count ends at the gap.
  rec.world = 8;
  rec.enemy[2] = 0;
  stages.lookUp(rec);
  EXPECT_EQ(rec.stg, 1);
  EXPECT_EQ(rec.enemyhp2, 25000);
  EXPECT_EQ(rec.enemytotal, 1);
}

// A world has 15 stages, so 15 is still world 1 and 16 begins world 2. Progress before the first
// stage or past the last stays in the first or last world.
TEST(QuestMap, WorldsAndTheNextStage) {
  for (const auto& [counter, world] : {std::pair{0, 1},
                                       {1, 1},
                                       {15, 1},
                                       {16, 2},
                                       {30, 2},
                                       {31, 3},
                                       {75, 5},
                                       {76, 6},
                                       {90, 6},
                                       {91, 7},
                                       {105, 7},
                                       {106, 7}}) {
    EXPECT_EQ(worldOfProgress(counter), world) << counter;
  }
  EXPECT_EQ(stageAfter(15), 16);
  EXPECT_EQ(stageAfter(104), 105);
  // The last stage has no successor and gives itself.
  EXPECT_EQ(stageAfter(105), 105);
  EXPECT_EQ(stageUnit(90), 90);
  EXPECT_EQ(stageUnit(91), 121);
  EXPECT_EQ(stageUnit(105), 135);
}

TEST(StoryChapters, RowsAndPay) {
  // Five stages make a chapter; 126, the progress once the story is finished, stays in chapter 25.
  for (const auto& [counter, chapter] : {std::pair{1, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}, {125, 25}, {126, 25}}) {
    EXPECT_EQ(chapterOfProgress(counter), chapter) << counter;
  }
  const auto pay = [](Whole stage, Whole difficulty) {
    const StoryPay p = storyPay(stage, difficulty, 2);
    return std::vector{p.level, p.xp, p.shells};
  };
  EXPECT_EQ(pay(1, 1), (std::vector<Whole>{1, 10, 20}));
  EXPECT_EQ(pay(125, 1), (std::vector<Whole>{125, 258, 268}));
  EXPECT_EQ(pay(1, 2), (std::vector<Whole>{50, 100, 40}));
  EXPECT_EQ(pay(75, 2), (std::vector<Whole>{198, 544, 336}));
  EXPECT_EQ(pay(50, 3), (std::vector<Whole>{445, 690, 354}));
  EXPECT_EQ(pay(125, 3), (std::vector<Whole>{820, 1440, 804}));

  EXPECT_EQ((std::vector{storyElement(46), storyElement(50), storyElement(75), storyElement(100), storyElement(125)}),
            (std::vector<Whole>{5, 3, 2, 1, 4}));
  EXPECT_EQ(storyElement(26), 1);
  EXPECT_EQ(chapterBackdrop(25), 5);
  EXPECT_EQ(storyWaves(5), 1);
  EXPECT_EQ(storyWaves(4), 3);

  // Leaves the shells out, so only level and xp are fixed for challenges.
  const auto challenge = [](Whole page, Whole difficulty) {
    const StoryPay p = challengePay(page, difficulty, 2);
    return std::vector{p.level, p.xp};
  };
  EXPECT_EQ(challenge(1, 1), (std::vector<Whole>{1, 100}));
  EXPECT_EQ(challenge(8, 2), (std::vector<Whole>{89, 342}));
  EXPECT_EQ(challenge(1, 3), (std::vector<Whole>{200, 600}));
  EXPECT_EQ(challenge(8, 3), (std::vector<Whole>{235, 670}));
}

TEST(MinigamePrizes, TiersByGameAndPrizesByDifficulty) {
  Record rec;
  rec.premium = 2;
  rec.gamepick = 4;
  rec.difficulty = 2;
  applyPrizeTable(rec);
  EXPECT_EQ(std::vector(rec.scoreneed.begin(), rec.scoreneed.end()), (std::vector<Whole>{30, 60, 90, 120, 150, 200}));
  EXPECT_EQ(std::vector(rec.prize.begin(), rec.prize.end()), (std::vector<Whole>{80, 200, 400, 800, 3, 6}));
  // The same record is used again, so the second pair of checks also shows that none of the first
  // tiers or prizes remain.
  rec.gamepick = 5;
  rec.difficulty = 1;
  applyPrizeTable(rec);
  EXPECT_EQ(std::vector(rec.scoreneed.begin(), rec.scoreneed.end()), (std::vector<Whole>{12, 24, 36, 48, 60, 100}));
  EXPECT_EQ(std::vector(rec.prize.begin(), rec.prize.end()), (std::vector<Whole>{40, 100, 200, 400, 1, 3}));
}

}  // namespace
}  // namespace solvane
