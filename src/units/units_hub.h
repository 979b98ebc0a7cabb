// The three screens of the unit collection, each a Feature of its own. For units.cpp.
#pragma once

#include "app/game.h"

namespace solvane {

void addUnitsHub(Game& game);
void addSquadEditor(Game& game);
void addUnitDetails(Game& game);

}  // namespace solvane
