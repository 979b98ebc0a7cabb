/*
 * Pins down the decisions of a story battle's turn: who may use a skill, what auto mode picks, who
 * is found standing and which enemy acts, then the rules that hang on stage and difficulty. Each
 * test fills a bare record and calls the rule directly, with no battle running.
 */
#include "battle/story_turns.h"

#include <gtest/gtest.h>

namespace solvane {
namespace {

// Slots count from 1. Those past the end of the list are marked as not standing, so an empty list
// gives a team with nobody to act. The list may hold at most partySize entries.
Record teamOf(std::initializer_list<Whole> rarities) {
  Record rec;
  int k = 1;
  for (Whole rarity : rarities) {
    rec.rarityx[k] = rarity;
    rec.mealive[k] = yes;
    rec.skillturn[k] = 0;
    ++k;
  }
  for (; k <= partySize; ++k) rec.mealive[k] = no;
  return rec;
}

// Slot 1 meets all three conditions with exactly the stars it needs. The other slots each break
// one: 2 is still resting, 3 has fallen, and 4 needs four stars out of three.
TEST(StoryTurns, ASkillNeedsItsStarsARestedSlotAndAStandingUnit) {
  Record rec = teamOf({3, 3, 3, 3, 3});
  rec.stars = 3;
  rec.skillturn[2] = 1;
  rec.mealive[3] = no;
  rec.rarityx[4] = 4;
  EXPECT_TRUE(canUseSkill(rec, 1));
  EXPECT_FALSE(canUseSkill(rec, 2));
  EXPECT_FALSE(canUseSkill(rec, 3));
  EXPECT_FALSE(canUseSkill(rec, 4));
}

TEST(StoryTurns, AutoModeTakesTheFirstSkillThatCanBeUsedAndElseTheFirstAttack) {
  struct Case {
    Whole stars = 0;
    std::initializer_list<Whole> rarities;
    Whole fallen = 0;
    Choice expected{};
  };
  // With 5 stars the skill costing 6 is passed over for slot 2's, which costs 2. With 1 star no
  // skill can be paid for, so the first one standing attacks. In the last case 6 stars would pay
  // for slot 1, but it has fallen.
  const Case cases[] = {
      {5, {6, 2, 1}, 0, {2, Move::skill}},  {10, {6, 2, 1}, 0, {1, Move::skill}}, {1, {6, 2, 3}, 0, {1, Move::attack}},
      {1, {6, 2, 3}, 1, {2, Move::attack}}, {6, {6, 2, 3}, 1, {2, Move::skill}},
  };
  for (const Case& c : cases) {
    Record rec = teamOf(c.rarities);
    rec.stars = c.stars;
    if (c.fallen > 0) rec.mealive[c.fallen] = no;
    const Choice choice = autoChoice(rec);
    EXPECT_EQ(choice.slot, c.expected.slot) << c.stars;
    EXPECT_EQ(choice.action, c.expected.action) << c.stars;
  }
  EXPECT_EQ(autoChoice(teamOf({})).slot, 0);
}

TEST(StoryTurns, TheSearchForSomeoneStandingGoesRoundFromWhereItStarts) {
  Family<Whole, 1, 5> alive;
  alive.fill(no);
  alive[1] = alive[3] = yes;
  // Slots 1 and 3 stand. The starting slot itself counts, and a search from 4 passes 5 and wraps
  // round to 1. The last argument comes back only when nobody stands.
  for (const auto& [from, found] : {std::pair{1, 1}, {2, 3}, {4, 1}, {5, 1}}) {
    EXPECT_EQ(nextStanding(alive, from, 9), found) << from;
  }
  alive.fill(no);
  EXPECT_EQ(nextStanding(alive, 2, 4), 4);
}

TEST(StoryTurns, TheFirstEnemyWhoseCounterHasRunOutActs) {
  Record rec;
  for (int e = 1; e <= partySize; ++e) rec.enemyturn[e] = 2;
  EXPECT_EQ(enemyDue(rec), 0);
  rec.enemyturn[4] = 0;
  // A counter below zero has run out just as one at zero has.
  rec.enemyturn[2] = -1;
  EXPECT_EQ(enemyDue(rec), 2);
}

TEST(StoryTurns, OnlyTheFourBossStagesHaveSpecialsAndOnlyTheStoryHasFiercerFoes) {
  for (Whole stage = 1; stage <= 125; ++stage) EXPECT_EQ(isBossStage(stage), stage % 25 == 0 && stage >= 50) << stage;
  EXPECT_EQ(bossRest(50), 3);
  EXPECT_EQ(bossRest(75), 3);
  EXPECT_EQ(bossRest(100), 2);
  EXPECT_EQ(bossRest(125), 2);

  // Stage 105 is a multiple of five like 5 and 100, yet has no fierce enemies, and neither does
  // challenge 20.
  Record rec;
  for (const auto& [mode, stage, fierce] : {std::tuple{Mode::story, 100, true},
                                            {Mode::story, 5, true},
                                            {Mode::story, 105, false},
                                            {Mode::story, 99, false},
                                            {Mode::challenge, 20, false}}) {
    rec.gamemode = mode;
    rec.playstage = stage;
    EXPECT_EQ(hasFierceEnemies(rec), fierce) << mode << " " << stage;
  }
}

TEST(StoryTurns, EachDifficultyKeepsItsOwnProgress) {
  Record rec;
  for (const auto& [difficulty, counter] : {std::pair{1, &Record::o14}, {2, &Record::o15}, {3, &Record::o16}}) {
    rec.storydifficulty = difficulty;
    // Addresses are compared, not values: the function has to hand back the record's own counter,
    // so that a write through it lands there.
    EXPECT_EQ(&storyProgress(rec), &(rec.*counter)) << difficulty;
  }
}

}  // namespace
}  // namespace solvane
