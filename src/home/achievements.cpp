/*
 * Flattens the record's counters into one list of flags; a flag's position is its identity, so the
 * order of the ladder calls and targets must hold.
 */
#include "home/achievements.h"

#include <algorithm>

namespace solvane {

std::vector<bool> achievementsEarned(const Record& rec) {
  std::vector<bool> earned;
  const auto ladder = [&](Whole counter, std::initializer_list<Whole> targets) {
    for (Whole target : targets) earned.push_back(counter >= target);
  };
  ladder(rec.levelnum, {10, 30, 50, 100, 200});
  ladder(rec.totalpulls, {100, 1000, 5000, 9999});
  ladder(rec.totaldecor, {20, 50, 84});
  ladder(rec.questscompleted, {16, 31, 46, 61, 76, 91, 106});
  int minigame = 0;
  for (Whole target : {150, 200, 250, 200, 100, 130}) {
    ++minigame;
    // The better of the two scores counts, normal or hard.
    ladder(std::max(rec.highscore[minigame], rec.highscore[Score::hard + minigame]), {target});
  }
  // The 25 flags above come first.
  for (Whole nextStage : rec.arena) ladder(nextStage, {100});
  return earned;
}

}  // namespace solvane
