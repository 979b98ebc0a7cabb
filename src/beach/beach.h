// The beach place, and the beach's own panels on the home screen.
#pragma once

#include "app/game.h"

namespace solvane {

// "solvane": pats and gifts for a unit of the party.
void addBeachPlace(Game& game);

// `editbeachgo`: chooses the item shown in each of the six decoration slots.
void addDecorationEditor(Game& game);

// `gembeachh`, the gem beach run over home, and `nogems`, which says that its meter is not full yet.
void addGemBeach(Game& game);

}  // namespace solvane
