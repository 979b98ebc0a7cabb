// Asks the player to visit the game's page. The reward is paid when they come back: see app/lifecycle.cpp.
#include "home/panels.h"
#include "settings.h"

namespace solvane {

void addRatePrompt(Game& game) {
  game.onCue("askForRating", [&game](const Clip& prompt) {
    prompt["gobt"].onRelease([&game] { game.rec.rater = Rating::storeOpened; });
    game.linkOnRelease(prompt["gobt"], settings::storePage);
    prompt["laterbt"].onRelease([&game] { game.rec.rater = Rating::putOff; });
    game.closeOnRelease(prompt["laterbt"], prompt);
  });
}

}  // namespace solvane
