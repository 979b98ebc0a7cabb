// The screens and panels of this area, for the list of screens.
#pragma once

#include "app/game.h"

namespace solvane {

void addQuestBattle(Game& game);
void addStoryBattle(Game& game);
void addRetryTransit(Game& game);

// What every fight and mini-game shares. The overlays are the countdown, the pause panel and the end banner.
void addFightOverlays(Game& game);
void addResultScreen(Game& game);

}  // namespace solvane
