// The 315 quest stages: fifteen to a world, seven worlds, three difficulties; and how the map moves through them.
#pragma once

#include <array>

#include "platform/assets/table.h"
#include "state/progress.h"
#include "state/record.h"

namespace solvane {

inline constexpr Whole stagesPerWorld = 15, worldCount = 7, lastQuestStage = 105, difficultyCount = 3;

struct QuestStage {
  Whole stage = 1;
  Whole hp = 1, power = 1;                  // of the first opponent
  std::array<Whole, 3> opponents{1, 0, 0};  // unit numbers, 0 for none
  Whole xpFactor = 1, shellFactor = 1;      // before `premium`
};

// The unit whose head stands on a stage's button, and who is its first opponent.
Whole stageUnit(Whole stage);

// The world that holds the next stage to clear, for a difficulty's progress counter.
Whole worldOfProgress(Whole counter);

// The stage that the next-stage exit leads to: the one after, and the last stage again after the last.
Whole stageAfter(Whole stage);

class QuestStages {
public:
  explicit QuestStages(const Table& table);

  // Null for a key outside the table.
  const QuestStage* find(Whole difficulty, Whole world, Whole button) const;

  // Fills the stage record for (`questdifficulty`, `world`, `pickstage`). Outside the table, the record keeps its
  // stage and opponents, and the halves are worked out again from the last stage found (`ehp`, `epow`).
  void lookUp(Record& rec) const;

private:
  std::array<std::array<std::array<QuestStage, stagesPerWorld>, worldCount>, difficultyCount> stages_;
};

}  // namespace solvane
