// The parts of the resort that are not open yet. Each shows a notice, and does only what its neighbours rely on.
#pragma once

#include "app/game.h"

namespace solvane {

void addClosedAreas(Game& game);

}  // namespace solvane
