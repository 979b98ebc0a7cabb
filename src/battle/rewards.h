// What a fight pays, and the level-up marks that the result screen shows for it.
#pragma once

#include "state/record.h"

namespace solvane {

// Clears the marks, and notes the XP at which the account and each unit of the team reach their next levels.
void takeLevelThresholds(Record& rec);

// Moves a progress counter on if `stage` was the next to clear, and says whether it was.
bool advanceProgress(Whole& counter, Whole stage);

// Each pays `xpp` to whoever is below the level cap. The second also sets the units' marks, and skips empty slots.
void payAccountXp(Record& rec);
void payTeamXp(Record& rec);

// After the XP is paid: counts the fight, asks for the levels to be worked out, and sets the account's mark.
void countFight(Record& rec);

// The pats and the gem beach meter. A relay win is worth two.
void fillMeters(Record& rec, Whole wins = 1);

// The highest of the six prize tiers that `miniscore` has reached, or 0.
int rewardTier(const Record& rec);

// The best score of the chosen mini-game, at the chosen difficulty.
Whole& bestScore(Record& rec);

inline constexpr Whole maxPats = 10;

}  // namespace solvane
