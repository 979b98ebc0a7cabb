/*
 * Builds the quest stages from a table in which a row gives one measure, such as hp or shells, for
 * one world on one difficulty, with a column per button. The constructor fills the array once;
 * find turns keys that count from 1 into its indices, and lookUp copies the stage found into the
 * record. The free functions need no table and work on plain stage and progress numbers.
 */
#include "fightselect/quest_stages.h"

#include <cmath>
#include <string>

#include "state/saturating.h"

namespace solvane {
namespace {

constexpr std::string_view difficultyNames[] = {"easy", "hard", "lunatic"};
constexpr Whole firstUnitsOfLastWorld = 30;  // world 7 is fought by units 121 to 135

bool inRange(Whole value, Whole low, Whole high) { return value >= low && value <= high; }

}  // namespace

Whole stageUnit(Whole stage) { return stage > 90 ? stage + firstUnitsOfLastWorld : stage; }

// Counters of 15 or less, zero included, give world 1; 16 gives 15 / 15 + 1 = 2, and 90 gives 89 /
// 15 + 1 = 6.
Whole worldOfProgress(Whole counter) {
  if (counter > 90) return worldCount;
  return counter <= stagesPerWorld ? 1 : (counter - 1) / stagesPerWorld + 1;
}

Whole stageAfter(Whole stage) { return stage >= lastQuestStage ? lastQuestStage : stage + 1; }

QuestStages::QuestStages(const Table& table) {
  for (std::size_t row = 0; row < table.size(); ++row) {
    const std::string& difficulty = table.text(row, "difficulty");
    std::size_t d = 0;
    while (d < std::size(difficultyNames) && difficultyNames[d] != difficulty) ++d;
    const Whole world = table.whole(row, "world");
    if (d == std::size(difficultyNames) || !inRange(world, 1, worldCount)) {
      table.fail(row, "no such difficulty or world");
    }
    const std::string& measure = table.text(row, "measure");
    for (Whole button = 1; button <= stagesPerWorld; ++button) {
      QuestStage& stage = stages_[d][world - 1][button - 1];
      const Whole value = table.whole(row, std::to_string(button));
      // Rows for different measures meet in the same stage, so these two are written again with
      // equal values: button 3 of world 2 is stage 18. A measure that has no row keeps its
      // default.
      stage.stage = stagesPerWorld * (world - 1) + button;
      stage.opponents[0] = stageUnit(stage.stage);
      if (measure == "hp")
        stage.hp = value;
      else if (measure == "power")
        stage.power = value;
      else if (measure == "xp")
        stage.xpFactor = value;
      else if (measure == "shells")
        stage.shellFactor = value;
      else if (measure == "second")
        stage.opponents[1] = value;
      else if (measure == "third")
        stage.opponents[2] = value;
      else
        table.fail(row, "no such measure");
    }
  }
}

const QuestStage* QuestStages::find(Whole difficulty, Whole world, Whole button) const {
  if (!inRange(difficulty, 1, difficultyCount) || !inRange(world, 1, worldCount) ||
      !inRange(button, 1, stagesPerWorld)) {
    return nullptr;
  }
  return &stages_[difficulty - 1][world - 1][button - 1];
}

void QuestStages::lookUp(Record& rec) const {
  if (const QuestStage* found = find(rec.questdifficulty, rec.world, rec.pickstage)) {
    rec.stg = found->stage;
    rec.ehp = static_cast<Real>(found->hp);
    rec.epow = static_cast<Real>(found->power);
    for (int j = 1; j <= 3; ++j) rec.enemy[j] = found->opponents[j - 1];
    rec.xpp = saturatingProduct(rec.premium, found->xpFactor);
    rec.amount = saturatingProduct(rec.premium, found->shellFactor);
  }
  rec.enemyhp = static_cast<Whole>(std::floor(rec.ehp));
  rec.enemypow[1] = static_cast<Whole>(std::floor(rec.epow));
  // The second and third opponents get half of the first's, rounded down: 7 becomes 3. This is set
  // even when their places are empty.
  rec.enemyhp2 = rec.enemyhp3 = static_cast<Whole>(std::floor(rec.ehp / 2));
  rec.enemypow[2] = rec.enemypow[3] = static_cast<Whole>(std::floor(rec.epow / 2));
  // The third opponent counts only behind a second: units 5, 0, 9 make a total of 1.
  rec.enemytotal = rec.enemy[2] > 0 ? (rec.enemy[3] > 0 ? 3 : 2) : 1;
}

}  // namespace solvane
