// The rule behind every pair of squad arrows in the game, on the unit screens and in the fight dialogs alike.
#pragma once

#include "app/game.h"

namespace solvane {

inline constexpr Whole squadCount = 6;
inline constexpr Whole partyRedraws = 3;  // `updatetimer`: frames over which the party and the grid are drawn again

// The squad that each arrow of a squad panel leads to.
inline Whole squadAfter(Whole squad) { return squad >= squadCount ? 1 : squad + 1; }
inline Whole squadBefore(Whole squad) { return squad <= 1 ? squadCount : squad - 1; }

// One squad on, or back, with a click; the party and the grid are redrawn over the next frames.
void switchSquad(Game& game, bool forward);

}  // namespace solvane
