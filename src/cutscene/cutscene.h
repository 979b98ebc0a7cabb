// The cutscene: one scene of the script, a line a tap, before a story battle or after a won one.
#pragma once

#include "app/game.h"

namespace solvane {

void addCutscene(Game& game);

}  // namespace solvane
