// The start of the game: first values, the opening animation, and the load screen that leads on to the title.
#pragma once

#include "app/game.h"

namespace solvane {

// Runs once, when all the screens have been added.
void boot(Game& game);

// The set-up of "loaddata", entered when the opening ends and after a reset.
void addLoadScreen(Game& game);

}  // namespace solvane
