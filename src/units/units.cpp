/*
 * Hands the game to three calls, one for each screen.
 */
#include "units/units.h"

#include "units/units_hub.h"

namespace solvane {

void addUnits(Game& game) {
  addUnitsHub(game);
  addSquadEditor(game);
  addUnitDetails(game);
}

}  // namespace solvane
