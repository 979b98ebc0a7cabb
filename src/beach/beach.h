// The beach's own panels on the home screen.
#pragma once

#include "app/game.h"

namespace solvane {

// `editbeachgo`: chooses the item shown in each of the six decoration slots.
void addDecorationEditor(Game& game);

// `nogems`: says that the gem beach meter is not full yet.
void addGemBeach(Game& game);

}  // namespace solvane
