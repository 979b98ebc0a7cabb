// How far a unit's affection may rise at the beach place, and the gifts that raise it.
#pragma once

#include <optional>

#include "app/roster.h"

namespace solvane {

// By rarity 1 to 6; none for any other.
std::optional<Whole> affectionCapOf(Whole rarity);

// The five gift kinds, 1 to 5.
struct GiftKind {
  Whole affection, reaction, every;  // what it gives, how the unit answers, frames between two while held
};
const GiftKind& giftKind(Whole kind);
inline constexpr int giftKinds = 5;

}  // namespace solvane
