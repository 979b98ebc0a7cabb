// What a mini-game's score is worth: the prize tier it has reached, and what that tier pays and shows.
#pragma once

#include <optional>

#include "state/record.h"

namespace solvane {

inline constexpr int topTier = 6, firstGemTier = 5;

struct TierPay {
  int tier = 0;               // 0 below the first threshold, else 1 to 6
  Whole xp = 0;               // for the account and for each unit of the party
  Whole amount = 0;           // shells, or gems from the first gem tier on
  Whole currency = 0;         // `prizegem`: no for shells, yes for gems
  Whole stars = 0;            // the game panel's `stars` frame
  std::optional<Whole> next;  // the score of the next tier, for the game panel's `nextx`; none at the top
};

TierPay tierPay(const Record& rec);

}  // namespace solvane
