// The relay arenas: the parade menu with its confirm dialog, and the one-on-one relay battle.
#pragma once

#include "app/game.h"

namespace solvane {

void addParadeMenu(Game& game);
void addRelayBattle(Game& game);

}  // namespace solvane
