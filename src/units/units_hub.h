// The three screens of the unit collection, each a Feature of its own. For units.cpp.
#pragma once

#include "app/game.h"

namespace solvane {

void addUnitsHub(Game& game);
void addSquadEditor(Game& game);
void addUnitDetails(Game& game);

// The rule behind every pair of squad arrows in the game: one squad on, or back, and the party and grid redrawn.
void switchSquad(Game& game, bool forward);

}  // namespace solvane
