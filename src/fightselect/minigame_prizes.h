// What each mini-game's six prize tiers ask of the score, and what they pay.
#pragma once

#include <array>

#include "state/record.h"
#include "state/saturating.h"

namespace solvane {

inline constexpr int minigameCount = 6, prizeTiers = 6;

// By `gamepick`; the same on both difficulties.
inline constexpr std::array<std::array<Whole, prizeTiers>, minigameCount> scoresNeeded{{
    {20, 40, 70, 100, 125, 150},
    {30, 60, 90, 120, 150, 200},
    {40, 80, 120, 160, 200, 250},
    {30, 60, 90, 120, 150, 200},
    {12, 24, 36, 48, 60, 100},
    {20, 40, 60, 80, 100, 130},
}};

// Tiers 1 to 4 pay shells, which `premium` multiplies; tiers 5 and 6 pay gems, which it does not.
inline constexpr int shellTiers = 4;
inline constexpr std::array<std::array<Whole, prizeTiers>, 2> prizesByDifficulty{{
    {20, 50, 100, 200, 1, 3},
    {40, 100, 200, 400, 3, 6},
}};

// Fills `scoreneed` and `prize` for `gamepick` and `difficulty`.
inline void applyPrizeTable(Record& rec) {
  const auto& scores =
      scoresNeeded[static_cast<std::size_t>(rec.gamepick >= 1 && rec.gamepick <= minigameCount ? rec.gamepick - 1 : 0)];
  const auto& prizes = prizesByDifficulty[playsHard(rec.difficulty) ? 1 : 0];
  for (int tier = 1; tier <= prizeTiers; ++tier) {
    rec.scoreneed[tier] = scores[static_cast<std::size_t>(tier - 1)];
    const Whole prize = prizes[static_cast<std::size_t>(tier - 1)];
    rec.prize[tier] = tier <= shellTiers ? saturatingProduct(prize, rec.premium) : prize;
  }
}

}  // namespace solvane
