/*
 * Answers turn questions from the record or slots it is given and keeps no state between calls;
 * scans go upward, so the first fitting slot wins.
 */
#include "battle/story_turns.h"

#include "state/progress.h"

namespace solvane {

bool canUseSkill(const Record& rec, int k) {
  return rec.mealive[k] == yes && rec.skillturn[k] < 1 && rec.stars >= rec.rarityx[k];
}

Choice autoChoice(const Record& rec) {
  for (int k = 1; k <= partySize; ++k) {
    if (canUseSkill(rec, k)) return {k, Move::skill};
  }
  for (int k = 1; k <= partySize; ++k) {
    if (rec.mealive[k] == yes) return {k, Move::attack};
  }
  return {0, Move::attack};
}

int nextStanding(const Family<Whole, 1, 5>& alive, int from, int fallback) {
  for (int further = 0; further < partySize; ++further) {
    // Shifts to a zero base for the remainder and back: in a party of five, starting from 4 tries
    // 4, 5, 1, 2, 3.
    const int k = (from - 1 + further) % partySize + 1;
    if (alive[k] == yes) return k;
  }
  return fallback;
}

int enemyDue(const Record& rec) {
  for (int e = 1; e <= partySize; ++e) {
    if (rec.enemyturn[e] < 1) return e;
  }
  return 0;
}

bool isBossStage(Whole stage) { return stage == 50 || stage == 75 || stage == 100 || stage == 125; }

Whole bossRest(Whole stage) { return stage <= 75 ? 3 : 2; }

bool hasFierceEnemies(const Record& rec) {
  // Stage 0 also divides evenly by 5, hence the lower bound.
  return rec.gamemode == Mode::story && rec.playstage % 5 == 0 && rec.playstage >= 5 && rec.playstage <= 100;
}

Whole& storyProgress(Record& rec) { return storyProgress(rec, rec.storydifficulty); }

}  // namespace solvane
