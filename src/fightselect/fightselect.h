// Choosing a fight: the play menu, the quest map, the story and challenge selects, the mini-game menu, and the
// dialogs in which a pick is confirmed.
#pragma once

#include "app/game.h"

namespace solvane {

void addPlayMenu(Game& game);
void addQuestMap(Game& game);
void addConfirmDialogs(Game& game);
void addStorySelect(Game& game);
void addChallengeSelect(Game& game);
void addMinigameMenu(Game& game);

}  // namespace solvane
