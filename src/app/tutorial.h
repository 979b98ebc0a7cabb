// The first-run tutorial: one overlay above all screens, which each screen turns to its own page.
#pragma once

#include "app/game.h"

namespace solvane {

void addTutorial(Game& game);

// For a screen's set-up: while the tutorial runs, turns the overlay to that page and notes the step.
void turnTutorialTo(Game& game, std::string_view page, Whole step);

}  // namespace solvane
