// The wave file against the rules that the story and the challenges are built on.
#include "battle/waves.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "support/real_game.h"

namespace solvane {
namespace {

// Built on the first call and kept until the program ends, so the references that the helpers
// below pass on stay valid in every test.
const EnemyTables& tables() {
  static const EnemyTables tables(realAssets().table("enemy_kinds"), realAssets().table("waves"));
  return tables;
}

const std::vector<Wave>& story(Whole stage) { return tables().wavesOf(Mode::story, stage); }
const std::vector<Wave>& challenge(Whole number) { return tables().wavesOf(Mode::challenge, number); }

// Kind 0 marks an empty slot.
int enemiesIn(const Wave& wave) {
  return static_cast<int>(std::ranges::count_if(wave.kinds, [](Whole k) { return k > 0; }));
}
bool isLarge(Whole kind) { return kind >= 14 && kind <= 18; }
bool isBoss(Whole kind) { return kind >= 21; }
// The middle slot is free. Empty slots must match too, so {0, 5, 0, 5, 0} is mirrored and {1, 16,
// 16, 16, 2} is not.
bool mirrored(const Wave& wave) { return wave.kinds[0] == wave.kinds[4] && wave.kinds[1] == wave.kinds[3]; }

using Row = std::array<Whole, enemySlots>;

// 125 stages and 28 challenges make 153 entries. 25 stages of one wave, 100 of three and 28
// challenges of three make 25 + 300 + 84 = 409 waves. Challenges 29 to 32 have no entry, and
// asking for one gives an empty list.
TEST(Waves, ThereAreAsManyAsTheStoryAndTheChallengesNeed) {
  EXPECT_EQ(tables().entries().size(), 153U);
  std::size_t waves = 0;
  for (const auto& [key, entry] : tables().entries()) waves += entry.size();
  EXPECT_EQ(waves, 409U);
  for (Whole stage = 1; stage <= 125; ++stage) EXPECT_EQ(story(stage).size(), stage % 5 == 0 ? 1U : 3U) << stage;
  for (Whole number = 1; number <= 32; ++number) EXPECT_EQ(challenge(number).size(), number <= 28 ? 3U : 0U) << number;
}

TEST(Waves, EveryKindExists) {
  for (const auto& [key, entry] : tables().entries()) {
    for (const Wave& wave : entry) {
      for (Whole kind : wave.kinds) EXPECT_TRUE(kind == 0 || tables().kind(kind)) << key.second << ": " << kind;
    }
  }
}

TEST(Waves, AStoryStageHasItsChapterElementSaveOnTheStagesThatSayOtherwise) {
  const std::map<Whole, Row> exceptions = {{45, {4, 1, 4, 4, 4}}, {50, {3, 3, 3, 3, 3}},  {75, {5, 5, 2, 5, 5}},
                                           {95, {4, 1, 4, 4, 4}}, {100, {3, 3, 1, 3, 3}}, {125, {5, 5, 4, 5, 5}}};
  for (Whole stage = 1; stage <= 125; ++stage) {
    // Five stages make a chapter, and the elements repeat every five chapters: stage 26 opens
    // chapter 6, which has element 1 again. The whole row is compared, so empty slots carry the
    // element as well.
    const Whole chapter = (stage + 4) / 5;
    Row expected;
    expected.fill((chapter - 1) % 5 + 1);
    if (exceptions.contains(stage)) expected = exceptions.at(stage);
    for (const Wave& wave : story(stage)) EXPECT_EQ(wave.elements, expected) << stage;
  }
}

TEST(Waves, TheBossesStandAloneOnTheirStagesAndNowhereElse) {
  const std::map<Whole, Whole> bosses = {{50, 21}, {75, 22}, {100, 23}, {125, 24}};
  for (const auto& [key, entry] : tables().entries()) {
    for (const Wave& wave : entry) {
      const bool bossStage = key.first == Mode::story && bosses.contains(key.second);
      // The lookup runs only for a boss stage, because at() throws on a stage that is not in the
      // map.
      const Row alone = {0, 0, bossStage ? bosses.at(key.second) : 0, 0, 0};
      if (bossStage) {
        EXPECT_EQ(wave.kinds, alone) << key.second;
      }
      if (!bossStage) {
        EXPECT_TRUE(std::ranges::none_of(wave.kinds, isBoss)) << key.first << " " << key.second;
      }
    }
  }
}

TEST(Waves, EveryStoryWaveFieldsOneToFiveAndAllButTwentyAreMirrored) {
  int mirroredWaves = 0, all = 0;
  for (Whole stage = 1; stage <= 125; ++stage) {
    for (const Wave& wave : story(stage)) {
      EXPECT_GE(enemiesIn(wave), 1) << stage;
      mirroredWaves += mirrored(wave);
      ++all;
    }
  }
  EXPECT_EQ(all, 325);
  EXPECT_EQ(mirroredWaves, 305);
}

TEST(Waves, KindsJoinTheStoryInTheirOrder) {
  const std::map<Whole, Whole> firstStage = {
      {5, 1},   {3, 2},   {1, 3},   {2, 3},   {4, 4},   {15, 5},  {6, 6},   {7, 8},   {8, 10},  {9, 10},   {14, 10},
      {13, 13}, {18, 15}, {10, 18}, {11, 18}, {16, 20}, {12, 22}, {17, 25}, {21, 50}, {22, 75}, {23, 100}, {24, 125}};
  // Stages are walked upwards and try_emplace keeps the first entry, so each kind holds its
  // earliest stage. Comparing whole maps also shows that no other kind, such as 19 or 20, is
  // fielded in the story.
  std::map<Whole, Whole> seen;
  for (Whole stage = 1; stage <= 125; ++stage) {
    for (const Wave& wave : story(stage)) {
      for (Whole kind : wave.kinds) {
        if (kind > 0) seen.try_emplace(kind, stage);
      }
    }
  }
  EXPECT_EQ(seen, firstStage);
}

TEST(Waves, TheLargeKindsCloseTheChaptersAndOnlyAFewThreeWaveStages) {
  const std::set<Whole> threeWaveStages = {49, 74, 99, 109, 114, 124};
  for (Whole stage = 1; stage <= 125; ++stage) {
    const auto& waves = story(stage);
    const bool large = std::ranges::any_of(waves, [](const Wave& w) { return std::ranges::any_of(w.kinds, isLarge); });
    // Multiples of 25 fall under neither check. From stage 50 on they hold a lone boss, which does
    // not count as large.
    if (stage % 5 == 0 && stage % 25 != 0) {
      EXPECT_TRUE(large) << stage;
    }
    if (stage % 5 != 0) {
      EXPECT_EQ(large, threeWaveStages.contains(stage)) << stage;
    }
  }
}

TEST(Waves, ChallengesMixTheirElementsAndKeepToTheSmallerKinds) {
  const std::set<Whole> patterned = {13, 20, 21, 22, 23, 24, 25, 26, 28}, firstTwo = {14, 18, 27};
  const Row pattern[] = {{1, 2, 3, 4, 5}, {3, 4, 5, 1, 2}, {5, 4, 3, 2, 1}};
  int noElement = 0;
  for (Whole number = 1; number <= 28; ++number) {
    const auto& waves = challenge(number);
    for (std::size_t w = 0; w < waves.size(); ++w) {
      const Wave& wave = waves[w];
      EXPECT_GE(enemiesIn(wave), 1) << number;
      std::set<Whole> elements;
      for (int slot = 0; slot < enemySlots; ++slot) {
        const Whole kind = wave.kinds.at(slot), element = wave.elements.at(slot);
        // This keeps out kind 18 and the bosses, while the large kinds 14 to 17 are still allowed.
        EXPECT_LE(kind, 17) << number;
        if (kind > 0) elements.insert(element);
        if (kind > 0) {
          EXPECT_TRUE(element >= 1 && element <= 5) << number;
        }
        if (element == 0) ++noElement;
      }
      // A lone enemy cannot mix elements, so only waves of two or more must show at least two.
      // Empty slots add nothing to the set.
      if (enemiesIn(wave) > 1) {
        EXPECT_GT(elements.size(), 1U) << number << " wave " << w + 1;
      }
      const bool follows = wave.elements == pattern[w];
      const bool shouldFollow = patterned.contains(number) || (firstTwo.contains(number) && w < 2);
      // The first wave is checked for every challenge. Later waves are checked only for the listed
      // ones: those in firstTwo must leave the pattern in their third wave, and challenges on
      // neither list may do as they like after the first.
      if (w == 0 || shouldFollow || firstTwo.contains(number)) {
        EXPECT_EQ(follows, shouldFollow) << number << " wave " << w + 1;
      }
    }
  }
  // The single slot without an element is the middle one in wave 2 of challenge 8, and no enemy
  // stands there.
  EXPECT_EQ(noElement, 1);
  EXPECT_EQ(challenge(8).at(1).elements.at(2), 0);
  EXPECT_EQ(challenge(8).at(1).kinds.at(2), 0);
}

TEST(Waves, TheStagesThatAreWrittenOutAreAsWritten) {
  const Row stageOne[] = {{0, 5, 0, 5, 0}, {0, 5, 5, 5, 0}, {5, 0, 5, 0, 5}};
  for (int w = 0; w < 3; ++w) EXPECT_EQ(story(1).at(w).kinds, stageOne[w]);
  EXPECT_EQ(story(110).at(0).kinds, (Row{1, 16, 16, 16, 2}));
  EXPECT_EQ(challenge(13).at(2).kinds, (Row{4, 0, 13, 0, 4}));
  EXPECT_EQ(challenge(1).at(0).elements, (Row{1, 4, 1, 5, 1}));
}

// The enemies' levels make later stages harder; the kinds fielded should not make one stage leap past the others.
TEST(Waves, NoThreeWaveStageFieldsFarMoreThanTheStagesBefore) {
  Whole most = 0;
  for (Whole stage = 6; stage <= 125; ++stage) {
    if (stage % 5 == 0) continue;
    // Hit points are summed over all three waves as the kinds table gives them, before any level
    // is applied.
    Whole hp = 0;
    for (const Wave& wave : story(stage)) {
      for (Whole kind : wave.kinds) hp += kind > 0 ? tables().kind(kind)->hp : 0;
    }
    // Stage 6 has nothing to be measured against and only sets the first maximum. The maximum is
    // raised after the check, so a stage is never compared with itself.
    if (most > 0) {
      EXPECT_LE(hp, most * 2) << stage;
    }
    most = std::max(most, hp);
  }
}

// The fraction is dropped only after multiplying by the level: a kind with 4 gains 0.8 at level 1
// and stays at 4, but gains 1.6 at level 2 and reaches 5. Dropping it for each level apart would
// leave it at 4. At level 820 the gain is 164 times the base, hence 165 in all.
TEST(Waves, AnEnemyGainsAFifthOfItsKindForEveryLevel) {
  EXPECT_EQ(atLevel(20, 1), 24);
  EXPECT_EQ(atLevel(4, 1), 4);
  EXPECT_EQ(atLevel(4, 2), 5);
  EXPECT_EQ(atLevel(2000, 820), 2000 * 165);
  EXPECT_EQ(elementWord(1), "Water ");
  EXPECT_EQ(elementWord(0), "");
}

}  // namespace
}  // namespace solvane
