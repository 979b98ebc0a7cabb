// The units hub, the squad editor with its unit grid, and the unit details with their viewers and look pickers.
#pragma once

#include "app/game.h"

namespace solvane {

void addUnits(Game& game);

// `portraiton`: which viewer of the unit details is open.
namespace Viewer {
inline constexpr Whole none = 1, portrait = 2, figure = 3;
}

}  // namespace solvane
