// The player's identity among other players.
#pragma once

#include "app/game.h"

namespace solvane {

// `setname`, wherever it is placed: the first name is free, and each later one costs gems.
void addNameDialog(Game& game);

}  // namespace solvane
