// The fields that count how far the player has come on each difficulty: each holds the next stage to clear.
#pragma once

#include "state/codes.h"
#include "state/record.h"

namespace solvane {

// What the first clear of a story stage pays, in gems, in place of its shells.
inline constexpr Whole firstClearGems = 2;

inline Whole& questProgress(Record& rec, Whole difficulty) {
  return difficulty == Difficulty::lunatic ? rec.o12 : difficulty == Difficulty::hard ? rec.o11 : rec.questscompleted;
}

inline Whole& storyProgress(Record& rec, Whole difficulty) {
  return difficulty == Difficulty::lunatic ? rec.o16 : difficulty == Difficulty::hard ? rec.o15 : rec.o14;
}

}  // namespace solvane
