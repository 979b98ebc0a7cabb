// Home: the hub of the game, which every return passes through.
#pragma once

#include "app/game.h"

namespace solvane {

// The screen with its bars and panels, and the steps that run on every screen from the first visit on.
void addHome(Game& game);

}  // namespace solvane
