// How far a unit's affection may rise at the beach place, and what it is worth to the unit's stats.
#pragma once

#include <optional>
#include <string>

#include "app/roster.h"

namespace solvane {

// By rarity 1 to 6; none for any other.
std::optional<Whole> affectionCapOf(Whole rarity);

// "49.2" for 123 of 500: the bonus in percent by the band of the unit's number, cut to a tenth; "200" at the cap.
std::string bonusPercentText(Whole unit, Whole affection);

// The five gift kinds, 1 to 5.
struct GiftKind {
  Whole affection, reaction, every;  // what it gives, how the unit answers, frames between two while held
};
const GiftKind& giftKind(Whole kind);
inline constexpr int giftKinds = 5;

}  // namespace solvane
