// The mini-games, for the list of screens.
#pragma once

#include "app/game.h"

namespace solvane {

void addSurf(Game& game);
void addVolleyball(Game& game);
void addWatermelon(Game& game);
void addTube(Game& game);
void addTreasure(Game& game);
void addCounter(Game& game);

}  // namespace solvane
