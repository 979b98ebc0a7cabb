// The title screen, "main": entered at every start and after every reset, and left only for home.
#pragma once

#include "app/game.h"

namespace solvane {

void addTitle(Game& game);

}  // namespace solvane
